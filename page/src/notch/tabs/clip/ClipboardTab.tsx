// The clipboard tab: the last 25 copies, newest first, secrets masked until revealed, each one
// copyable back onto the clipboard.

import { Check, ClipboardList, Copy, Eye, EyeOff, Lock, Trash2 } from "lucide-preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { invoke } from "../../../bridge/client";
import type { ClipboardEntry } from "../../../bridge/records";
import type { TabViewProps } from "../../panel/tabs/registry";
import { useNotch } from "../../store";
import { counterText, kClipboardErrorPeek, kCopiedMarkMs, restoredPeek, rowText } from "./clipRows";
import "../widgets.css";
import "./clip.css";

export function ClipboardTab(_props: TabViewProps) {
  const { state, actions } = useNotch();
  const entries = state.clipboard;
  const [revealed, setRevealed] = useState<ReadonlySet<string>>(new Set());
  const [copiedId, setCopiedId] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const copy = (entry: ClipboardEntry) => {
    invoke("copy_clipboard_text", { text: entry.content }).then(
      () => {
        setCopiedId(entry.id);
        clearTimeout(timer.current);
        timer.current = setTimeout(() => setCopiedId(null), kCopiedMarkMs);
        actions.showPeek(restoredPeek(entry));
      },
      () => actions.showPeek(kClipboardErrorPeek),
    );
  };
  const clear = () => {
    invoke("clear_clipboard_history").catch(() => {});
    actions.setClipboard([]);
  };
  const toggle = (id: string) =>
    setRevealed((old) => {
      const next = new Set(old);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  return (
    <section class="zv-widget zv-clip" aria-label="Clipboard">
      <header class="zv-clip-head">
        <ClipboardList size={15} aria-hidden="true" />
        <span class="zv-clip-title">Smart Clipboard History</span>
        <span class="zv-clip-count">{counterText(entries.length)}</span>
        {entries.length > 0 && (
          <button type="button" class="zv-clip-clear" onClick={clear}>
            <Trash2 size={12} aria-hidden="true" /> Clear
          </button>
        )}
      </header>
      {entries.length === 0 ? (
        <div class="zv-clip-empty">
          <p>Copy anything with Ctrl+C</p>
          <p class="zv-clip-hint">Zivo tracks your last 25 snippets and automatically masks API keys &amp; JWTs.</p>
        </div>
      ) : (
        <ul class="zv-clip-list">
          {entries.map((entry) => {
            const shown = revealed.has(entry.id);
            const masked = entry.is_secret;
            return (
              <li key={entry.id} class={masked ? "zv-clip-row zv-clip-secret" : "zv-clip-row"}>
                {masked && <Lock size={12} class="zv-clip-lock" aria-hidden="true" />}
                <button type="button" class="zv-clip-text" onClick={() => copy(entry)}>
                  {rowText(entry, shown)}
                </button>
                <span class="zv-clip-chars">{entry.char_count}c</span>
                {masked && (
                  <button
                    type="button"
                    class="zv-clip-icon"
                    aria-label={shown ? "Mask secret" : "Reveal secret"}
                    onClick={() => toggle(entry.id)}
                  >
                    {shown ? <EyeOff size={12} /> : <Eye size={12} />}
                  </button>
                )}
                <button type="button" class="zv-clip-copy" onClick={() => copy(entry)}>
                  {copiedId === entry.id ? <Check size={12} aria-hidden="true" /> : <Copy size={12} aria-hidden="true" />}{" "}
                  Copy
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
