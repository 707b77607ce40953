// Telemetry while something that shows it is on screen (the System tab, the home's System widget):
// asked for at once, then every 2.5 s; a failed call keeps the last figures.

import { useEffect, useRef } from "preact/hooks";
import { invoke } from "../../../bridge/client";
import { visibleInterval } from "../../../common/pageVisibility";
import { useNotch } from "../../store";
import { kTelemetryPollMs } from "./systemTab";

/** Starts polling while the caller is mounted; returns a function that asks again at once. */
export function useTelemetry(): () => void {
  const { state, actions } = useNotch();
  const alive = useRef(true);
  const refresh = useRef(() => {});
  refresh.current = () => {
    if (!state.insideShell) return;
    invoke("get_system_telemetry").then(
      (t) => alive.current && actions.setTelemetry(t),
      () => undefined,
    );
  };
  useEffect(() => {
    alive.current = true;
    if (!state.insideShell) return;
    refresh.current();
    const stop = visibleInterval(() => refresh.current(), kTelemetryPollMs);
    return () => {
      alive.current = false;
      stop();
    };
  }, [state.insideShell]);
  return () => refresh.current();
}
