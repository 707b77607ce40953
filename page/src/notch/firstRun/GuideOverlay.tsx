// The quick guide: four steps through the gestures that make the notch usable.

import { ChevronRight, PanelBottom, Sparkle } from "lucide-preact";
import { useState } from "preact/hooks";
import { useNotch } from "../store";
import "./firstRun.css";
import { backStep, goToStep, guideCounter, nextStep, primaryLabel } from "./guideSteps";
import { kGuideSteps } from "./guideTexts";
import type { FirstRunOverlayProps } from "./index";

export function GuideOverlay({ class: cls }: FirstRunOverlayProps) {
  const { actions } = useNotch();
  const [step, setStep] = useState(1);
  const s = kGuideSteps[step - 1];
  const Icon = s.icon;

  function next() {
    const move = nextStep(step);
    if (move.kind === "dismiss") actions.dismissGuide();
    else setStep(move.step);
  }

  return (
    <section class={`zv-overlay zv-guide${cls ? ` ${cls}` : ""}`} role="dialog" aria-modal="true" aria-labelledby="zv-guide-title">
      <header class="zv-ov-head">
        <span class="zv-ov-tile" aria-hidden="true">
          <Icon size={15} strokeWidth={2.3} />
        </span>
        <div class="zv-ov-titles">
          <span class="zv-guide-badge">{s.badge}</span>
          <h2 id="zv-guide-title">{s.title}</h2>
        </div>
        <button type="button" class="zv-ov-btn ghost slim" onClick={() => actions.dismissGuide()}>
          Skip
        </button>
      </header>
      <ul class="zv-guide-bullets" key={step}>
        {s.bullets.map((b) => (
          <li key={b.label}>
            <span class="zv-guide-label">
              <Sparkle size={11} strokeWidth={2.4} aria-hidden="true" />
              {b.label}
            </span>
            <span class="zv-guide-text">{b.text}</span>
          </li>
        ))}
      </ul>
      <footer class="zv-ov-foot">
        <div class="zv-guide-dots">
          {kGuideSteps.map((_, i) => (
            <button
              key={i}
              type="button"
              class={`zv-dot${i + 1 === step ? " on" : ""}`}
              aria-label={`Go to step ${i + 1}`}
              aria-current={i + 1 === step ? "step" : undefined}
              onClick={() => setStep(goToStep(i + 1))}
            />
          ))}
          <span class="zv-guide-count" aria-live="polite">
            {guideCounter(step)}
          </span>
        </div>
        <div class="zv-guide-actions">
          {step === 2 && (
            <button type="button" class="zv-ov-btn ghost" onClick={() => actions.dismissGuide("taskbar")}>
              <PanelBottom size={12} strokeWidth={2.4} aria-hidden="true" />
              Open Taskbar Tab
            </button>
          )}
          <button type="button" class="zv-ov-btn ghost" disabled={step === 1} onClick={() => setStep(backStep(step))}>
            Back
          </button>
          <button type="button" class="zv-ov-btn primary" onClick={next}>
            {primaryLabel(step)}
            <ChevronRight size={13} strokeWidth={2.6} aria-hidden="true" />
          </button>
        </div>
      </footer>
    </section>
  );
}
