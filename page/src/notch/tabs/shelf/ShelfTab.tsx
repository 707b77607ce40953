// The shelf tab: files dropped on the notch, each ready to be pasted as a real file, revealed or
// opened.

import { Copy, ExternalLink, FileText, Folder, FolderSearch, Trash2, Upload, X } from "lucide-preact";
import { invoke } from "../../../bridge/client";
import type { ShelfFile } from "../../../bridge/records";
import type { TabViewProps } from "../../panel/tabs/registry";
import { useNotch } from "../../store";
import { copiedPeek, kFileUnavailablePeek, previewKind, sizeLabel, withoutShelfFile } from "./shelfCards";
import "../widgets.css";
import "./shelf.css";

function Preview({ file }: { file: ShelfFile }) {
  const shown = previewKind(file);
  if (shown.kind === "image") return <img class="zv-shelf-thumb" src={shown.url} alt="" />;
  if (shown.kind === "folder") return <Folder size={26} class="zv-shelf-folder" aria-hidden="true" />;
  return (
    <span class="zv-shelf-doc">
      <FileText size={22} aria-hidden="true" />
      <span>{shown.label}</span>
    </span>
  );
}

export function ShelfTab(_props: TabViewProps) {
  const { state, actions } = useNotch();
  const files = state.doc.shelf_files ?? [];
  const dragging = state.dragOver;

  const copy = (list: ShelfFile[], all: boolean) => {
    invoke("copy_shelf_files", { paths: list.map((f) => f.path) }).then(
      () => actions.showPeek(copiedPeek(list, all)),
      () => actions.showPeek(kFileUnavailablePeek),
    );
  };
  // Reveal and open failures are not shown: the card stays as it is.
  const reveal = (file: ShelfFile) => invoke("reveal_shelf_file", { path: file.path }).catch(() => {});
  const open = (file: ShelfFile) => invoke("open_shelf_file", { path: file.path }).catch(() => {});

  return (
    <section class="zv-widget zv-shelf" aria-label="Shelf">
      <header class="zv-shelf-head">
        <span class="zv-shelf-title">File Shelf</span>
        <span class="zv-shelf-count">{files.length} staged</span>
        {files.length > 0 && (
          <span class="zv-shelf-actions">
            <button type="button" onClick={() => copy(files, true)}>
              <Copy size={12} aria-hidden="true" /> Copy All (Ctrl+V)
            </button>
            <button type="button" onClick={() => actions.update(withoutShelfFile(null))}>
              <Trash2 size={12} aria-hidden="true" /> Clear
            </button>
          </span>
        )}
      </header>
      {files.length === 0 ? (
        <div class={dragging ? "zv-shelf-drop zv-shelf-drop-active" : "zv-shelf-drop"}>
          <Upload size={22} aria-hidden="true" />
          <p>{dragging ? "Release to stage in Zivo Shelf" : "Drop files onto Zivo anytime"}</p>
          <p class="zv-shelf-hint">
            Stage screenshots, docs, or zips — click Copy to paste (CF_HDROP) into chats or folders.
          </p>
        </div>
      ) : (
        <ul class={dragging ? "zv-shelf-row zv-shelf-row-active" : "zv-shelf-row"}>
          {files.map((file) => (
            <li key={file.id + file.path} class="zv-shelf-card">
              <button
                type="button"
                class="zv-shelf-remove"
                aria-label={`Remove ${file.name}`}
                onClick={() => actions.update(withoutShelfFile(file.path))}
              >
                <X size={11} />
              </button>
              <div class="zv-shelf-preview">
                <Preview file={file} />
              </div>
              <div class="zv-shelf-name" title={file.path}>
                {file.name}
              </div>
              <div class="zv-shelf-size">{sizeLabel(file.size_bytes)}</div>
              <div class="zv-shelf-buttons">
                <button type="button" title="Copy native file (Ctrl+V anywhere)" onClick={() => copy([file], false)}>
                  <Copy size={11} aria-hidden="true" /> Copy
                </button>
                <button type="button" title="Reveal in Explorer" aria-label="Reveal in Explorer" onClick={() => reveal(file)}>
                  <FolderSearch size={11} />
                </button>
                <button type="button" title="Open file" aria-label="Open file" onClick={() => open(file)}>
                  <ExternalLink size={11} />
                </button>
              </div>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
