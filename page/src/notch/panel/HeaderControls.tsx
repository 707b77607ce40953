// The panel header's controls, right of the tab strip, in their fixed order.

import {
  CircleQuestionMark,
  Download,
  Gamepad2,
  MicVocal,
  PanelBottom,
  PanelBottomClose,
  Pin,
  PinOff,
  Power,
  RefreshCw,
  Shrink,
} from "lucide-preact";
import type { ComponentChild } from "preact";
import { invoke } from "../../bridge/client";
import { taskbarErrorPeek, taskbarTogglePeek } from "../peeks";
import { useNotch } from "../store";
import { clockText } from "../clockText";
import { checkForUpdates } from "../tabs/system/updates";

export const kGuideTooltip = "Quick Instructions & Shortcuts Guide";

function messageOf(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

interface IconButtonProps {
  label: string;
  pressed?: boolean;
  class?: string;
  onClick(): void;
  children: ComponentChild;
}

function IconButton({ label, pressed, class: cls, onClick, children }: IconButtonProps) {
  return (
    <button
      type="button"
      class={`zv-ctl${pressed ? " on" : ""}${cls ? ` ${cls}` : ""}`}
      aria-label={label}
      title={label}
      aria-pressed={pressed}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

export function HeaderControls() {
  const { state, actions } = useNotch();
  const { doc, insideShell } = state;
  const theme = doc.theme;
  const lyricsOnPill = theme?.show_pill_lyrics !== false;
  const autoHide = theme?.auto_hide_maximized !== false;
  const taskbarOn = doc.taskbar?.enabled === true;
  const installing = state.updateProgress;
  const available = state.update?.update_available ? state.update : null;

  function openUpdates() {
    actions.setSystemPane("updates");
    actions.switchTab("system");
  }

  function openAndCheck() {
    openUpdates();
    void checkForUpdates();
  }

  function toggleTaskbar() {
    const next = { ...doc.taskbar, enabled: !taskbarOn };
    if (!insideShell) {
      actions.update({ taskbar: next });
      actions.showPeek(taskbarTogglePeek(next.enabled));
      return;
    }
    invoke("update_taskbar_config", { config: next }).then(
      (applied) => {
        const config = applied ?? next;
        actions.update({ taskbar: config });
        actions.showPeek(taskbarTogglePeek(config.enabled));
      },
      (err) => actions.showPeek(taskbarErrorPeek(messageOf(err))),
    );
  }

  function quit() {
    // The process ends on success; a refusal leaves the panel as it was.
    if (insideShell) invoke("quit_zivo").catch(() => undefined);
  }

  return (
    <div class="zv-controls">
      {state.appContext.mode !== "desktop" && state.appContext.app_name && (
        <span class="zv-app-chip" title={state.appContext.app_name}>
          {state.appContext.app_name}
        </span>
      )}
      {installing ? (
        <span class="zv-update-chip busy" role="status" aria-label={`Installing update ${Math.round(installing.percent)}%`}>
          {Math.round(installing.percent)}%
        </span>
      ) : available ? (
        <button type="button" class="zv-update-chip" onClick={openUpdates} title="Open the update">
          <Download size={12} strokeWidth={2.4} aria-hidden="true" />
          Update v{available.latest_version}
        </button>
      ) : (
        <IconButton label="Check for updates" onClick={openAndCheck}>
          <RefreshCw size={13} strokeWidth={2.2} aria-hidden="true" />
        </IconButton>
      )}
      <time class="zv-clock" dateTime={state.clock.toISOString()}>
        {clockText(state.clock)}
      </time>
      <IconButton label={kGuideTooltip} onClick={() => actions.setGuideOpen(true)}>
        <CircleQuestionMark size={14} strokeWidth={2.2} aria-hidden="true" />
      </IconButton>
      <IconButton
        label={state.gamingMode ? "Gaming Mode on (Alt+G)" : "Gaming Mode (Alt+G)"}
        pressed={state.gamingMode}
        class="amber"
        onClick={() => actions.setGamingMode(!state.gamingMode)}
      >
        <Gamepad2 size={14} strokeWidth={2.2} aria-hidden="true" />
      </IconButton>
      <IconButton
        label="Live lyrics on pill"
        pressed={lyricsOnPill}
        onClick={() => actions.update({ theme: { show_pill_lyrics: !lyricsOnPill } })}
      >
        <MicVocal size={14} strokeWidth={2.2} aria-hidden="true" />
      </IconButton>
      <IconButton
        label={taskbarOn ? "Dynamic Taskbar on (switch to Island only)" : "Island only (switch on Dynamic Taskbar)"}
        pressed={!taskbarOn}
        onClick={toggleTaskbar}
      >
        {taskbarOn ? <PanelBottom size={14} strokeWidth={2.2} aria-hidden="true" /> : <PanelBottomClose size={14} strokeWidth={2.2} aria-hidden="true" />}
      </IconButton>
      <IconButton
        label="Auto-hide over maximized windows"
        pressed={autoHide}
        onClick={() => actions.update({ theme: { auto_hide_maximized: !autoHide } })}
      >
        <Shrink size={14} strokeWidth={2.2} aria-hidden="true" />
      </IconButton>
      <IconButton label={state.pinned ? "Unpin" : "Pin open"} pressed={state.pinned} onClick={() => actions.setPinned(!state.pinned)}>
        {state.pinned ? <Pin size={14} strokeWidth={2.2} aria-hidden="true" /> : <PinOff size={14} strokeWidth={2.2} aria-hidden="true" />}
      </IconButton>
      <IconButton label="Quit Zivo" class="danger" onClick={quit}>
        <Power size={14} strokeWidth={2.2} aria-hidden="true" />
      </IconButton>
    </div>
  );
}
