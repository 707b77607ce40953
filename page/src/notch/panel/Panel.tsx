// The expanded panel: header (tab strip, "+" and the controls) above the active tab's view.

import { Plus } from "lucide-preact";
import { useMemo, useRef } from "preact/hooks";
import { kStudioTab, normalizeDock, stepTab, tabOrder, toggleStudio } from "../dockTabs";
import { useNotch } from "../store";
import { HeaderControls } from "./HeaderControls";
import type { NotchPanelProps } from "./index";
import "./panel.css";
import { TabStage } from "./TabStage";
import { TabStrip } from "./TabStrip";
import { WheelStepper, wheelPixels } from "./tabStrip";

function prefersReducedMotion(): boolean {
  return typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches;
}

export function Panel({ class: cls }: NotchPanelProps) {
  const { state, actions } = useNotch();
  const { doc } = state;
  const dock = useMemo(() => normalizeDock(doc.widgets?.dock_items), [doc.widgets?.dock_items]);
  const order = useMemo(() => tabOrder(dock), [dock]);
  const reduced = doc.theme?.anim_style === "reduced" || prefersReducedMotion();
  const stepper = useRef(new WheelStepper());

  const dotted = useMemo(() => {
    const s = new Set<string>();
    if (state.unread > 0) s.add("notifs");
    if (state.update?.update_available) s.add("system");
    return s;
  }, [state.unread, state.update?.update_available]);

  function onHeaderWheel(e: WheelEvent) {
    if (Math.abs(e.deltaY) <= Math.abs(e.deltaX)) return;
    e.preventDefault();
    const step = stepper.current.push(wheelPixels(e.deltaY, e.deltaMode), e.timeStamp);
    if (step !== 0) actions.switchTab(stepTab(order, state.activeTab, step));
  }

  const studio = state.activeTab === kStudioTab;
  return (
    // The page scales the expanded content for the theme's font scale; the panel just fills it.
    <div class={`zv-panel${cls ? ` ${cls}` : ""}`}>
      <header class="zv-panel-head" onWheel={onHeaderWheel}>
        <TabStrip dock={dock} active={state.activeTab} dotted={dotted} reduced={reduced} onSelect={(id) => actions.switchTab(id)} />
        <button
          type="button"
          class={`zv-plus${studio ? " on" : ""}`}
          aria-label={studio ? "Close Studio" : "Open Studio"}
          title={studio ? "Close Studio" : "Customize (+)"}
          aria-pressed={studio}
          onClick={() => actions.switchTab(toggleStudio(state.activeTab))}
        >
          <Plus size={14} strokeWidth={2.4} aria-hidden="true" />
        </button>
        <HeaderControls />
      </header>
      <TabStage tab={state.activeTab} dir={state.slideDirection} reduced={reduced} />
    </div>
  );
}
