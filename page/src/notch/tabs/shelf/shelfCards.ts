// What the shelf tab shows for each staged file, and the alerts its copy buttons raise.

import type { ShelfFile, ZivoPersistedState } from "../../../bridge/records";
import type { PeekRequest } from "../../peeks";

/** 0 or less reads "Folder" (a zero-byte file too); then B, KB and MB with one decimal. */
export function sizeLabel(bytes: number): string {
  if (bytes <= 0) return "Folder";
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1048576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1048576).toFixed(1)} MB`;
}

/** The document without the card of `path` (or without any card). */
export function withoutShelfFile(path: string | null) {
  return (doc: ZivoPersistedState): Partial<ZivoPersistedState> => ({
    shelf_files: path === null ? [] : doc.shelf_files.filter((f) => f.path !== path),
  });
}

export function copiedPeek(files: ReadonlyArray<Pick<ShelfFile, "name">>, all: boolean): PeekRequest {
  const what = all ? `${files.length} file(s)` : (files[0]?.name ?? "");
  return { kind: "shelf", title: "Copied for Paste", subtitle: `${what} — press Ctrl+V in any app or folder` };
}

export const kFileUnavailablePeek: PeekRequest = {
  kind: "shelf",
  title: "File Unavailable",
  subtitle: "Original file may have moved or been deleted",
};

/** What the preview area holds: the thumbnail, a folder, or the extension in capitals. */
export function previewKind(file: Pick<ShelfFile, "is_dir" | "preview_data_url" | "ext">):
  | { kind: "image"; url: string }
  | { kind: "folder" }
  | { kind: "doc"; label: string } {
  if (file.preview_data_url) return { kind: "image", url: file.preview_data_url };
  if (file.is_dir) return { kind: "folder" };
  return { kind: "doc", label: file.ext ? `.${file.ext.toUpperCase()}` : "" };
}
