// The focus tab: the ring with play/pause, the mode, the session count, the chime switch and the
// minute and mode buttons.

import { Bell, BellOff, Minus, Pause, Play, Plus, RotateCcw, Volume2 } from "lucide-preact";
import type { TabViewProps } from "../../panel/tabs/registry";
import { countdownText } from "../../pill/ActivityContent";
import { useNotch } from "../../store";
import { focusControls } from "./focusEvents";
import { kModeButtons, kModeNames, modeOf, progress } from "./focusTimer";
import "../widgets.css";

const kRadius = 42;

export function FocusTab(_props: TabViewProps) {
  const { state, actions } = useNotch();
  const timer = state.focusTimer;
  const mode = modeOf(timer);
  const controls = focusControls();
  const chime = state.doc.focus_sound_enabled !== false;
  const c = 2 * Math.PI * kRadius;
  const done = Math.min(1, Math.max(0, progress(timer)));

  return (
    <section class="zv-widget zv-focus" aria-label="Focus">
      <div class="zv-focus-ring">
        <svg width="104" height="104" viewBox="0 0 104 104" aria-hidden="true">
          <circle cx="52" cy="52" r={kRadius} fill="none" stroke="rgb(255 255 255 / 10%)" stroke-width="6" />
          <circle
            cx="52"
            cy="52"
            r={kRadius}
            fill="none"
            stroke={mode === "focus" ? "#ef4444" : "#22c55e"}
            stroke-width="6"
            stroke-linecap="round"
            stroke-dasharray={c}
            stroke-dashoffset={c * (1 - done)}
            transform="rotate(-90 52 52)"
          />
        </svg>
        <button
          type="button"
          class="zv-focus-play"
          aria-label={timer.running ? "Pause timer" : "Start timer"}
          onClick={() => controls?.toggle()}
        >
          {timer.running ? <Pause size={20} /> : <Play size={20} />}
        </button>
      </div>
      <div class="zv-focus-side">
        <div class="zv-focus-meta">
          <span class="zv-focus-mode">{kModeNames[mode]}</span>
          <span class="zv-muted">{state.doc.completed_focus_sessions ?? 0} done</span>
          <button
            type="button"
            title={chime ? "Completion chime ON" : "Completion chime muted"}
            onClick={() => actions.update({ focus_sound_enabled: !chime })}
          >
            {chime ? <Bell size={12} aria-hidden="true" /> : <BellOff size={12} aria-hidden="true" />} {chime ? "Chime" : "Muted"}
          </button>
          <button
            type="button"
            title="Preview completion chime"
            aria-label="Test chime sound"
            onClick={() => controls?.testChime()}
          >
            <Volume2 size={12} />
          </button>
        </div>
        <div class="zv-focus-time zivo-tabular">{countdownText(timer.remainingSecs)}</div>
        <div class="zv-focus-steps">
          <button type="button" aria-label="Subtract 1 minute" onClick={() => controls?.adjust(-1)}>
            <Minus size={12} />
          </button>
          <button type="button" aria-label="Add 1 minute" onClick={() => controls?.adjust(1)}>
            <Plus size={12} />
          </button>
          <button type="button" aria-label="Reset timer" onClick={() => controls?.reset()}>
            <RotateCcw size={12} />
          </button>
        </div>
        <div class="zv-focus-modes">
          {kModeButtons.map(([id, label]) => (
            <button type="button" key={id} class={id === mode ? "zv-on" : ""} onClick={() => controls?.select(id)}>
              {label}
            </button>
          ))}
        </div>
      </div>
    </section>
  );
}
