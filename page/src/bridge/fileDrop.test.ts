import { describe, expect, it } from "vitest";
import { forwardFileDrops } from "./fileDrop";

function dragEvent(type: string, types: string[], files: unknown = []) {
  const e = new Event(type, { cancelable: true }) as Event & { dataTransfer: unknown };
  e.dataTransfer = { types, files };
  return e;
}

describe("file drops in WebView2", () => {
  it("forwards file drags and drops with their files, and leaves other drags to the page", () => {
    const sent: unknown[] = [];
    const dropped: unknown[] = [];
    const target = new EventTarget();
    forwardFileDrops(
      { postMessage: (m) => sent.push(m), postMessageWithAdditionalObjects: (m, files) => dropped.push([m, files]) },
      target,
    );
    const textDrag = dragEvent("dragover", ["text/plain"]);
    target.dispatchEvent(textDrag);
    expect(sent).toEqual([]);
    expect(textDrag.defaultPrevented).toBe(false);

    const fileDrag = dragEvent("dragover", ["Files"]);
    target.dispatchEvent(fileDrag);
    expect(fileDrag.defaultPrevented).toBe(true);
    target.dispatchEvent(dragEvent("dragleave", ["Files"]));
    target.dispatchEvent(dragEvent("drop", ["Files"], ["f1"]));
    expect(sent).toEqual(['{"drag":true}', '{"drag":false}']);
    expect(dropped).toEqual([['{"drop":true}', ["f1"]]]);
  });
});
