// The privacy notice and licence agreement, answered once before Zivo is used.

import { FileCheck, ShieldCheck } from "lucide-preact";
import { useState } from "preact/hooks";
import { invoke } from "../../bridge/client";
import { useNotch } from "../store";
import {
  kAccept,
  kConsentBadge,
  kConsentCheckbox,
  kConsentSubtitle,
  kConsentTitle,
  kDecline,
  kNoticeParagraphs,
} from "./consentTexts";
import "./firstRun.css";
import type { FirstRunOverlayProps } from "./index";

export function ConsentOverlay({ class: cls }: FirstRunOverlayProps) {
  const { state, actions } = useNotch();
  const [agreed, setAgreed] = useState(false);
  const pending = state.insideShell && state.loaded && !state.doc.has_accepted_eula;

  function accept() {
    if (agreed && pending) actions.acceptEula();
  }

  function decline() {
    // Inside the shell the process ends; a preview can only put the overlay away.
    if (state.insideShell) invoke("quit_zivo").catch(() => undefined);
    else actions.closePanel();
  }

  return (
    <section class={`zv-overlay zv-consent${cls ? ` ${cls}` : ""}`} role="dialog" aria-modal="true" aria-labelledby="zv-consent-title">
      <header class="zv-ov-head">
        <span class="zv-ov-tile small" aria-hidden="true">
          <ShieldCheck size={14} strokeWidth={2.4} />
        </span>
        <div class="zv-ov-titles">
          <h2 id="zv-consent-title">{kConsentTitle}</h2>
          <p>{kConsentSubtitle}</p>
        </div>
        <span class="zv-ov-badge">{kConsentBadge}</span>
      </header>
      <div class="zv-notice" tabIndex={0} aria-label="Privacy notice and licence terms">
        {kNoticeParagraphs.map((p, i) => (
          <p key={p.heading}>
            <strong>
              {i + 1}. {p.heading}.
            </strong>{" "}
            {p.text}
          </p>
        ))}
      </div>
      <label class="zv-consent-check">
        <input type="checkbox" checked={agreed} onChange={(e) => setAgreed(e.currentTarget.checked)} />
        <span class="zv-check-box" aria-hidden="true" />
        <span>{kConsentCheckbox}</span>
      </label>
      <footer class="zv-ov-foot">
        <button type="button" class="zv-ov-btn ghost" onClick={decline}>
          {kDecline}
        </button>
        <button type="button" class="zv-ov-btn primary" disabled={!agreed} onClick={accept}>
          <FileCheck size={13} strokeWidth={2.4} aria-hidden="true" />
          {kAccept}
        </button>
      </footer>
    </section>
  );
}
