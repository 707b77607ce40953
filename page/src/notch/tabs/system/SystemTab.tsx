// The System tab's frame: its two right-hand panes, "Ports" and "Updates". The telemetry column and
// the ports list join this frame with the system telemetry.

import { useEffect, useState } from "preact/hooks";
import type { TabViewProps } from "../../panel/tabs/registry";
import { useNotch } from "../../store";
import { UpdatesPane } from "./UpdatesPane";
import "./updates.css";

export function SystemTab(_props: TabViewProps) {
  const { state } = useNotch();
  const [pane, setPane] = useState(state.systemPane === "updates" ? "updates" : "ports");
  useEffect(() => {
    if (state.systemPane === "updates") setPane("updates");
  }, [state.systemPane]);
  return (
    <section class="zv-system" aria-label="System">
      <div class="zv-system-right">
        <div class="zv-system-switch" role="tablist">
          <button type="button" role="tab" aria-selected={pane === "ports"} onClick={() => setPane("ports")}>
            Ports
          </button>
          <button type="button" role="tab" aria-selected={pane === "updates"} onClick={() => setPane("updates")}>
            Updates
            {state.update?.update_available && <span class="zv-system-dot" aria-label="Update available" />}
          </button>
          {pane === "updates" && state.version && <span class="zv-system-version">v{state.version}</span>}
        </div>
        {pane === "updates" ? <UpdatesPane /> : <p class="zv-system-muted">No user-space listening TCP ports detected.</p>}
      </div>
    </section>
  );
}
