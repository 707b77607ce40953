// Files dragged onto a WebView2 window: the page sees the drag, the native half needs the paths.
// WebView2 hands a dropped file's path to the host only as an object posted along with a message,
// so the page forwards the drag state and the dropped files; the host turns them into the same
// drag-over and drop calls the other hosts make.

export interface FileDropChannel {
  postMessage(message: unknown): void;
  postMessageWithAdditionalObjects?(message: unknown, objects: unknown): void;
}

interface DragLike {
  preventDefault(): void;
  dataTransfer?: { types?: ArrayLike<string>; files?: unknown } | null;
}

const carriesFiles = (e: DragLike) => Array.from(e.dataTransfer?.types ?? []).includes("Files");

export function forwardFileDrops(channel: FileDropChannel, target: EventTarget): void {
  const over = (e: Event) => {
    const drag = e as unknown as DragLike;
    if (!carriesFiles(drag)) return;
    drag.preventDefault();
    channel.postMessage(JSON.stringify({ drag: true }));
  };
  target.addEventListener("dragenter", over);
  target.addEventListener("dragover", over);
  target.addEventListener("dragleave", () => channel.postMessage(JSON.stringify({ drag: false })));
  target.addEventListener("drop", (e) => {
    const drag = e as unknown as DragLike;
    if (!carriesFiles(drag)) return;
    drag.preventDefault();
    channel.postMessageWithAdditionalObjects?.(JSON.stringify({ drop: true }), drag.dataTransfer?.files);
  });
}
