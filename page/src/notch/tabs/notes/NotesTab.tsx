// The scratchpad: one text saved with the whole document on every change, so a note typed just
// before a crash is already on disk.

import { Check, Copy, Eraser } from "lucide-preact";
import { useEffect, useRef, useState } from "preact/hooks";
import type { TabViewProps } from "../../panel/tabs/registry";
import { useNotch } from "../../store";
import "../widgets.css";

const kCopiedMs = 1400;

export function NotesTab(_props: TabViewProps) {
  const { state, actions } = useNotch();
  const note = state.doc.widgets.quick_note ?? "";
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const copy = () => {
    navigator.clipboard?.writeText(note).then(
      () => {
        setCopied(true);
        clearTimeout(timer.current);
        timer.current = setTimeout(() => setCopied(false), kCopiedMs);
      },
      () => {},
    );
  };

  return (
    <section class="zv-widget zv-notes" aria-label="Notes">
      <header class="zv-widget-head">
        Quick Scratchpad
        <span class="zv-muted">{note.length} chars · auto-saved</span>
        <span class="zv-push">
          <button type="button" disabled={note.trim() === ""} onClick={copy}>
            {copied ? <Check size={12} aria-hidden="true" /> : <Copy size={12} aria-hidden="true" />} {copied ? "Copied" : "Copy"}
          </button>
          <button
            type="button"
            title="Clear scratchpad"
            aria-label="Clear scratchpad"
            disabled={note === ""}
            onClick={() => actions.update({ widgets: { quick_note: "" } })}
          >
            <Eraser size={12} />
          </button>
        </span>
      </header>
      <textarea
        class="zv-notes-text"
        placeholder="Jot down a command, meeting note, link, or reminder…"
        value={note}
        onInput={(e) => actions.update({ widgets: { quick_note: e.currentTarget.value } })}
        onFocus={() => actions.setInputFocus(true)}
        onBlur={() => actions.setInputFocus(false)}
      />
    </section>
  );
}
