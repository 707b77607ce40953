// The home tab: the now-playing card on the left and one mini widget the user cycles through on the
// right.

import { ChevronLeft, ChevronRight, Maximize2, Pause, Play, RotateCcw } from "lucide-preact";
import { useState } from "preact/hooks";
import { invoke } from "../../../bridge/client";
import { WidgetIcon } from "../../icons/WidgetIcon";
import { useNotch } from "../../store";
import { clockParts, shortDate } from "../../clockText";
import { focusControls } from "../../tabs/focus/focusEvents";
import { MediaCard } from "../../tabs/media/MediaCard";
import { WeatherMini } from "../../tabs/weather/WeatherMini";
import { currentMini, stepMini } from "./miniWidgets";
import { useTelemetry } from "../../tabs/system/useTelemetry";

function mmss(totalSecs: number): string {
  const s = Math.max(0, Math.round(totalSecs));
  return `${String(Math.floor(s / 60)).padStart(2, "0")}:${String(s % 60).padStart(2, "0")}`;
}

function CalendarMini() {
  const { state, actions } = useNotch();
  const events = state.doc.widgets?.calendar_events ?? [];
  const next = events.find((e) => !e.done) ?? events[0];
  const { time, meridiem } = clockParts(state.clock);
  return (
    <div class="zv-mini-body">
      <div class="zv-mini-big">
        {time}
        <small>{meridiem}</small>
      </div>
      {next ? (
        <button type="button" class="zv-mini-row" onClick={() => actions.switchTab("calendar")}>
          <span class="zv-mini-row-title">{next.title}</span>
          <span class="zv-mini-row-meta">{next.time_hm}</span>
        </button>
      ) : (
        <p class="zv-mini-muted">No upcoming events</p>
      )}
    </div>
  );
}

function NotesMini() {
  const { state, actions } = useNotch();
  const note = state.doc.widgets?.quick_note ?? "";
  return (
    <div class="zv-mini-body">
      <button type="button" class={`zv-mini-note${note ? "" : " empty"}`} onClick={() => actions.switchTab("notes")}>
        {note || "Click to jot down a quick note…"}
      </button>
    </div>
  );
}

function FocusMini() {
  const { state, actions } = useNotch();
  const t = state.focusTimer;
  const remaining = t.totalSecs > 0 ? t.remainingSecs : (state.doc.focus_minutes ?? 25) * 60;
  // The timer runs in the focus feature; before it has started, the controls take the user to its tab.
  const controls = focusControls();
  const toggle = () => (controls ? controls.toggle() : actions.switchTab("focus"));
  const reset = () => (controls ? controls.reset() : actions.switchTab("focus"));
  return (
    <div class="zv-mini-body">
      <div class={`zv-mini-big${t.running ? " red" : ""}`}>{mmss(remaining)}</div>
      <p class="zv-mini-muted">{t.running ? "Deep Focus Active" : "Ready to Focus"}</p>
      <div class="zv-mini-actions">
        <button type="button" class="zv-mini-btn primary" onClick={toggle}>
          {t.running ? <Pause size={12} aria-hidden="true" /> : <Play size={12} aria-hidden="true" />}
          {t.running ? " Pause" : " Start"}
        </button>
        <button type="button" class="zv-mini-btn" aria-label="Reset timer" title="Reset timer" onClick={reset}>
          <RotateCcw size={12} aria-hidden="true" />
        </button>
      </div>
    </div>
  );
}

function ShortcutsMini() {
  const { state, actions } = useNotch();
  const items = (state.doc.widgets?.shortcuts ?? []).slice(0, 4);
  if (items.length === 0) {
    return (
      <div class="zv-mini-body">
        <button type="button" class="zv-mini-empty" onClick={() => actions.switchTab("shortcuts")}>
          Pin apps, folders & URLs
        </button>
      </div>
    );
  }
  const launch = (target: string) => {
    if (state.insideShell) invoke("launch_shortcut", { target }).catch(() => undefined);
  };
  return (
    <div class="zv-mini-grid">
      {items.map((s) => (
        <button key={s.id} type="button" class="zv-mini-app" title={s.target} onClick={() => launch(s.target)}>
          <WidgetIcon icon={s.icon} fallback="rocket" size="sm" />
          <span>{s.name}</span>
        </button>
      ))}
    </div>
  );
}

function SystemMini() {
  const { state } = useNotch();
  useTelemetry();
  const t = state.telemetry;
  const rows: Array<[string, string]> = [
    ["CPU", t ? `${Math.round(t.cpu_percent)}%` : "—"],
    ["RAM", t ? `${t.ram_used_gb.toFixed(1)}G` : "—"],
    ["Zivo", t ? `${Math.round(t.zivo_ram_mb)} MB` : "—"],
  ];
  return (
    <dl class="zv-mini-stats">
      {rows.map(([k, v]) => (
        <div key={k}>
          <dt>{k}</dt>
          <dd>{v}</dd>
        </div>
      ))}
    </dl>
  );
}

const kMiniViews: Record<string, () => preact.JSX.Element> = {
  calendar: CalendarMini,
  weather: WeatherMini,
  notes: NotesMini,
  focus: FocusMini,
  shortcuts: ShortcutsMini,
  system: SystemMini,
};

function MiniCarousel() {
  const { state, actions } = useNotch();
  const mini = currentMini(state.doc.widgets?.home_right_widget);
  const [dir, setDir] = useState<1 | -1 | 0>(0);
  const View = kMiniViews[mini.id];
  function go(step: 1 | -1) {
    setDir(step);
    actions.update({ widgets: { home_right_widget: stepMini(mini.id, step).id } });
  }

  return (
    <section class="zv-mini" aria-label={`${mini.label} mini widget`}>
      <header class="zv-mini-head">
        <span class="zv-mini-title">{mini.id === "calendar" ? shortDate(state.clock) : mini.label}</span>
        <span class="zv-mini-nav">
          <button type="button" aria-label="Previous mini-widget" title="Previous mini-widget" onClick={() => go(-1)}>
            <ChevronLeft size={13} aria-hidden="true" />
          </button>
          <button type="button" aria-label="Next mini-widget" title="Next mini-widget" onClick={() => go(1)}>
            <ChevronRight size={13} aria-hidden="true" />
          </button>
          <button type="button" aria-label={`Open full ${mini.label}`} title={`Open full ${mini.label}`} onClick={() => actions.switchTab(mini.id)}>
            <Maximize2 size={12} aria-hidden="true" />
          </button>
        </span>
      </header>
      <div key={mini.id} class={`zv-mini-slide${dir === 0 ? "" : " moving"}`} style={{ "--zv-dir": String(dir) }}>
        <View />
      </div>
    </section>
  );
}

export function BentoHome() {
  return (
    <div class="zv-bento">
      <MediaCard />
      <MiniCarousel />
    </div>
  );
}
