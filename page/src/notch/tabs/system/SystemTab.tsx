// The System tab: the dashboard tiles, volume and microphone, output devices, the two switches and
// the memory trim on the left; on the right the listening ports (ending one asks first), the
// updates pane, and the power buttons (each asks first too).

import { useEffect, useRef, useState } from "preact/hooks";
import { invoke } from "../../../bridge/client";
import type { ListeningPort } from "../../../bridge/records";
import type { TabViewProps } from "../../panel/tabs/registry";
import { useNotch } from "../../store";
import {
  ecoSleepNotice,
  kPowerButtons,
  killNotice,
  killQuestion,
  micButton,
  micNotice,
  outputDevicesFrom,
  portRows,
  powerFailureNotice,
  tileTexts,
  trimNotice,
  volumePercent,
  type OutputDevices,
  type Pending,
} from "./systemTab";
import { UpdatesPane } from "./UpdatesPane";
import { useTelemetry } from "./useTelemetry";
import "./system.css";
import "./updates.css";

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function SystemTab(_props: TabViewProps) {
  const { state, actions } = useNotch();
  const shell = state.insideShell;
  const [pane, setPane] = useState(state.systemPane === "updates" ? "updates" : "ports");
  useEffect(() => {
    if (state.systemPane === "updates") setPane("updates");
  }, [state.systemPane]);
  const [ecoSleep, setEcoSleep] = useState(true);
  const [devices, setDevices] = useState<OutputDevices>({ state: "loading" });
  const [pending, setPending] = useState<Pending>(null);
  const [busy, setBusy] = useState(false);
  const alive = useRef(true);

  const refresh = useTelemetry();

  useEffect(() => {
    alive.current = true;
    if (!shell) return;
    invoke("get_eco_sleep").then((on) => alive.current && setEcoSleep(on === true), () => undefined);
    invoke("get_audio_output_devices").then(
      (value) => alive.current && setDevices(outputDevicesFrom({ ok: true, value })),
      (e) => alive.current && setDevices(outputDevicesFrom({ ok: false, error: errorText(e) })),
    );
    return () => {
      alive.current = false;
    };
  }, [shell]);

  const tiles = tileTexts(state.telemetry);
  const mic = micButton(state.audio);
  const ports = portRows(state.telemetry);

  const toggleMic = () => {
    if (!shell) return;
    invoke("toggle_mic_mute").then(
      (muted) => actions.showPeek(micNotice({ ok: true, muted: muted === true })),
      () => actions.showPeek(micNotice({ ok: false })),
    );
  };

  const toggleEco = () => {
    const wanted = !ecoSleep;
    setEcoSleep(wanted);
    if (!shell) return;
    invoke("set_eco_sleep", { enabled: wanted }).then(
      (on) => {
        setEcoSleep(on === true);
        actions.showPeek(ecoSleepNotice(on === true, true));
      },
      () => actions.showPeek(ecoSleepNotice(wanted, false)),
    );
  };

  const toggleStartup = () => {
    const wanted = !state.launchAtStartup;
    if (!shell) return;
    invoke("set_launch_at_startup", { enabled: wanted }).then(
      (on) => actions.setLaunchAtStartup(on === true),
      () => undefined, // the native side's startup event or the next open tells the truth
    );
  };

  const trim = () => {
    if (!shell) return;
    invoke("trim_ram").then(
      (count) => {
        actions.showPeek(trimNotice(count));
        refresh();
      },
      () => actions.showPeek(trimNotice(null)),
    );
  };

  const chooseOutput = (deviceId: string) => {
    if (!shell) return;
    invoke("set_audio_output_device", { deviceId }).then(
      () => invoke("get_audio_output_devices").then((value) => alive.current && setDevices(outputDevicesFrom({ ok: true, value })), () => undefined),
      (e) => actions.showPeek(powerFailureNotice(errorText(e))),
    );
  };

  const endProcess = (port: ListeningPort) => {
    setPending(null);
    if (!shell) return;
    setBusy(true);
    invoke("kill_process_by_pid", { pid: port.pid })
      .then(
        () => {
          actions.showPeek(killNotice(port, null));
          refresh();
        },
        (e) => actions.showPeek(killNotice(port, errorText(e))),
      )
      .finally(() => alive.current && setBusy(false));
  };

  const runPower = (action: (typeof kPowerButtons)[number]) => {
    setPending(null);
    if (!shell) return;
    invoke("system_power_action", { action: action.action }).catch((e) => actions.showPeek(powerFailureNotice(errorText(e))));
  };

  return (
    <section class="zv-system" aria-label="System">
      <div class="zv-system-col">
        <div class="zv-system-tiles">
          <div class="zv-tile" aria-label="CPU">
            <span class="zv-tile-label">CPU</span>
            <span class="zv-tile-value" data-testid="tile-cpu">{tiles.cpu}</span>
          </div>
          <div class="zv-tile" aria-label="Zivo">
            <span class="zv-tile-label">Zivo</span>
            <span class="zv-tile-value accent" data-testid="tile-zivo">{tiles.zivo}</span>
          </div>
          <div class="zv-tile" aria-label="Power">
            <span class="zv-tile-label">Power</span>
            <span class="zv-tile-value" data-testid="tile-power">{tiles.power}</span>
          </div>
        </div>

        <div class="zv-system-row">
          <label class="zv-volume">
            <span>Master Volume</span>
            <input
              type="range"
              min={0}
              max={1}
              step={0.02}
              value={state.audio.master_volume}
              aria-label="Master Volume"
              onInput={(e) => shell && invoke("set_volume", { level: Number(e.currentTarget.value) }).catch(() => undefined)}
            />
          </label>
          <span class="zv-volume-pct">{volumePercent(state.audio.master_volume)}</span>
          <button type="button" class={`zv-mic ${mic.tone}`} onClick={toggleMic}>
            {mic.label}
          </button>
        </div>

        <div class="zv-outputs" aria-label="Output devices">
          {devices.state === "ready" ? (
            devices.devices.map((d) => (
              <button
                type="button"
                key={d.id}
                class={`zv-output${d.is_default ? " on" : ""}`}
                aria-pressed={d.is_default}
                onClick={() => !d.is_default && chooseOutput(d.id)}
              >
                {d.name}
              </button>
            ))
          ) : (
            <span class="zv-muted" title={devices.state === "unavailable" ? devices.reason : undefined}>
              {devices.state === "loading" ? "Output devices…" : "Output devices unavailable"}
            </span>
          )}
        </div>

        <div class="zv-system-row">
          <button
            type="button"
            role="switch"
            aria-checked={state.launchAtStartup}
            class={`zv-switch${state.launchAtStartup ? " on" : ""}`}
            title="Automatically start Zivo when you sign in to Windows"
            onClick={toggleStartup}
          >
            Startup
          </button>
          <button
            type="button"
            role="switch"
            aria-checked={ecoSleep}
            class={`zv-switch${ecoSleep ? " on" : ""}`}
            title="Suspend WebView2 after 6s idle on desktop (~16 MB RAM)"
            onClick={toggleEco}
          >
            Eco Sleep
          </button>
          <button type="button" class="zv-trim" onClick={trim}>
            Trim RAM
          </button>
        </div>

      </div>

      <div class="zv-system-col zv-system-col-right">
        <div class="zv-system-head">
          <div class="zv-panes" role="tablist" aria-label="System panes">
            <button type="button" role="tab" aria-selected={pane === "ports"} class={pane === "ports" ? "on" : ""} onClick={() => setPane("ports")}>
              Ports
            </button>
            <button type="button" role="tab" aria-selected={pane === "updates"} class={pane === "updates" ? "on" : ""} onClick={() => setPane("updates")}>
              Updates
              {state.update?.update_available ? <span class="zv-dot" aria-label="update available" /> : null}
            </button>
          </div>
          {pane === "ports" ? (
            <button type="button" class="zv-refresh" title="Refresh ports and telemetry" aria-label="Refresh ports and telemetry" onClick={refresh}>
              ↻
            </button>
          ) : (
            <span class="zv-muted">v{state.version ?? ""}</span>
          )}
        </div>

        {pane === "ports" ? (
          ports.length ? (
            <ul class="zv-ports" aria-label="Listening ports">
              {ports.map((p) => (
                <li key={`${p.port}-${p.pid}`} class="zv-port" data-port={p.port}>
                  <span class="zv-chip">:{p.port}</span>
                  <span class="zv-port-name" title={`PID ${p.pid}`}>
                    {p.process_name}
                  </span>
                  <button
                    type="button"
                    class="zv-kill"
                    disabled={busy}
                    aria-label={`Kill ${p.process_name} on port ${p.port}`}
                    onClick={() => setPending({ kind: "kill", port: p })}
                  >
                    Kill
                  </button>
                </li>
              ))}
            </ul>
          ) : (
            <p class="zv-muted">No user-space listening TCP ports detected.</p>
          )
        ) : (
          <UpdatesPane />
        )}

        <div class="zv-power" role="group" aria-label="Power actions">
          {kPowerButtons.map((b) => (
            <button type="button" key={b.action} class="zv-power-btn" onClick={() => setPending({ kind: "power", button: b })}>
              {b.label}
            </button>
          ))}
        </div>
      </div>

      {pending ? (
        <div class="zv-confirm" role="alertdialog" aria-modal="true" aria-label="Confirm">
          <p>{pending.kind === "kill" ? killQuestion(pending.port) : pending.button.question}</p>
          <div class="zv-confirm-actions">
            <button type="button" onClick={() => setPending(null)}>
              Cancel
            </button>
            <button
              type="button"
              class="danger"
              onClick={() => (pending.kind === "kill" ? endProcess(pending.port) : runPower(pending.button))}
            >
              {pending.kind === "kill" ? "End process" : pending.button.label}
            </button>
          </div>
        </div>
      ) : null}
    </section>
  );
}
