// The water tab: today's litres against the goal, the reminder switch, the add and reset buttons
// and the seven-day bars.

import { Bell, BellOff, Droplets, RotateCcw } from "lucide-preact";
import type { TabViewProps } from "../../panel/tabs/registry";
import { useNotch } from "../../store";
import { addWater, litresText, resetToday, rollOver, shareText, todayShare, waterBars } from "./waterLog";
import "../widgets.css";

export function WaterTab(_props: TabViewProps) {
  const { state, actions } = useNotch();
  const doc = state.doc;
  const now = new Date();
  const history = rollOver(doc.water_history ?? [], now);
  const today = history[history.length - 1].ml;
  const goal = doc.water_goal_ml;
  const reminder = doc.water_reminder_enabled;
  const add = (ml: number) => actions.update((d) => ({ water_history: addWater(d.water_history ?? [], ml, new Date()) }));

  return (
    <section class="zv-widget zv-water" aria-label="Water">
      <header class="zv-widget-head">
        <Droplets size={14} aria-hidden="true" /> Hydration
        <button
          type="button"
          class="zv-push"
          title="Toggle 60m hydration reminder"
          onClick={() => actions.update({ water_reminder_enabled: !reminder })}
        >
          {reminder ? <Bell size={12} aria-hidden="true" /> : <BellOff size={12} aria-hidden="true" />} {reminder ? "On" : "Off"}
        </button>
      </header>
      <div class="zv-water-amount">{litresText(today, goal)}</div>
      <div class="zv-muted">{shareText(todayShare(today, goal))}</div>
      <div class="zv-water-buttons">
        <button type="button" onClick={() => add(250)}>
          +250 ml
        </button>
        <button type="button" onClick={() => add(500)}>
          +500
        </button>
        <button
          type="button"
          title="Reset today"
          aria-label="Reset today"
          onClick={() => actions.update((d) => ({ water_history: resetToday(d.water_history ?? [], new Date()) }))}
        >
          <RotateCcw size={12} />
        </button>
      </div>
      <div class="zv-muted">7-Day Log</div>
      <div class="zv-water-bars">
        {waterBars(history, goal).map((bar, i) => (
          <div key={i} class="zv-water-bar" title={bar.tooltip}>
            <span class={`zv-water-fill zv-water-${bar.tone}`} style={{ height: `${bar.heightPct}%` }} />
            <span class="zv-water-label">{bar.label}</span>
          </div>
        ))}
      </div>
    </section>
  );
}
