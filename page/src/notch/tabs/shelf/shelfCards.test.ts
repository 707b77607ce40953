import { describe, expect, it } from "vitest";
import { pageDefaults } from "../../pageDefaults";
import { copiedPeek, previewKind, sizeLabel, withoutShelfFile } from "./shelfCards";

describe("shelf cards", () => {
  it.each([
    [0, "Folder"],
    [-5, "Folder"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [1048575, "1024.0 KB"],
    [1048576, "1.0 MB"],
    [5 * 1048576 + 104858, "5.1 MB"],
  ])("size %d reads %s", (bytes, label) => {
    expect(sizeLabel(bytes)).toBe(label);
  });

  it("removes one card by path or all of them", () => {
    const file = (path: string) => ({ id: path, path, name: path, ext: "", size_bytes: 1, is_dir: false, preview_data_url: null });
    const doc = { ...pageDefaults(), shelf_files: [file("/a"), file("/b")] };
    expect(withoutShelfFile("/a")(doc).shelf_files?.map((f) => f.path)).toEqual(["/b"]);
    expect(withoutShelfFile(null)(doc).shelf_files).toEqual([]);
  });

  it("names one file or counts them all when copied, and picks the preview", () => {
    expect(copiedPeek([{ name: "a.png" }], false).subtitle).toBe("a.png — press Ctrl+V in any app or folder");
    expect(copiedPeek([{ name: "a" }, { name: "b" }], true).subtitle).toBe("2 file(s) — press Ctrl+V in any app or folder");
    expect(previewKind({ is_dir: false, ext: "pdf", preview_data_url: null })).toEqual({ kind: "doc", label: ".PDF" });
    expect(previewKind({ is_dir: true, ext: "", preview_data_url: null })).toEqual({ kind: "folder" });
  });
});
