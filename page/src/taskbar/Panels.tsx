// The capsule's four panels in their frame. Their contents are the cheap part: search over the
// launch history, the open windows and the installed apps; the dock preview; the connectivity
// summary; and the taskbar's own settings.

import { X } from "lucide-preact";
import type { InstalledApp } from "../bridge/records";
import { WidgetIcon } from "../notch/icons/WidgetIcon";
import { AppIcon } from "./AppIcon";
import type { TaskbarMode } from "./capsuleShape";
import { friendlyName } from "./friendlyName";
import { connectivityTooltip } from "./podTexts";
import { pinIconUrl, stripWindows } from "./stripItems";
import type { TaskbarController } from "./taskbarStore";

const kTitles: Record<Exclude<TaskbarMode, "none">, string> = {
  search: "Search",
  preview: "Pinned apps & open windows",
  connectivity: "Connectivity",
  customize: "Customize Taskbar",
};

const kNoMatches = "No apps match your search.";
const kNothingYet = "Nothing to show yet: open or pin an app first.";

function matches(text: string, ...fields: string[]): boolean {
  const q = text.trim().toLowerCase();
  return q === "" || fields.some((f) => f.toLowerCase().includes(q));
}

function SearchPanel({ ctl }: { ctl: TaskbarController }) {
  const s = ctl.state;
  const a = ctl.actions;
  const windows = s.windows.filter((w) => matches(s.searchText, w.title, friendlyName(w.exe_name, w.title)));
  const history = s.history.filter((h) => matches(s.searchText, h.name, h.target)).slice(0, 8);
  const seen = new Set(history.map((h) => h.target.toLowerCase()));
  const apps = s.installedApps.filter((app: InstalledApp) => !seen.has(app.target.toLowerCase()) && matches(s.searchText, app.name)).slice(0, 24);
  const empty = windows.length === 0 && history.length === 0 && apps.length === 0;
  return (
    <div class="zt-search">
      <input
        class="zt-search-input"
        type="search"
        placeholder="Search apps and windows"
        aria-label="Search apps and windows"
        value={s.searchText}
        autoFocus
        onInput={(e) => a.setSearchText((e.currentTarget as HTMLInputElement).value)}
        onKeyDown={(e) => e.key === "Escape" && a.setMode("none")}
      />
      <div class="zt-results">
        {windows.map((w) => (
          <button type="button" key={`w${w.hwnd}`} class="zt-result" title={w.title} onClick={() => a.focusWindow(w.hwnd)}>
            <AppIcon url={w.icon_data_url} exeName={w.exe_name} size={20} />
            <span>{w.title}</span>
            <small>Open window</small>
          </button>
        ))}
        {history.map((h) => (
          <button type="button" key={`h${h.key}`} class="zt-result" title={h.target} onClick={() => a.launch({ name: h.name, target: h.target, exeName: h.exeName, icon: h.iconDataUrl })}>
            <AppIcon url={h.iconDataUrl} exeName={h.exeName} size={20} />
            <span>{h.name}</span>
            <small>Recent</small>
          </button>
        ))}
        {apps.map((app) => (
          <button type="button" key={`a${app.target}`} class="zt-result" title={app.target} onClick={() => a.launch({ name: app.name, target: app.target, icon: app.icon_data_url })}>
            <AppIcon url={app.icon_data_url} exeName={app.name} size={20} />
            <span>{app.name}</span>
            <small>{app.category}</small>
          </button>
        ))}
        {empty && <p class="zt-empty">{s.searchText.trim() ? kNoMatches : kNothingYet}</p>}
      </div>
    </div>
  );
}

function PreviewPanel({ ctl }: { ctl: TaskbarController }) {
  const s = ctl.state;
  const a = ctl.actions;
  const sources = { shortcutIcons: s.shortcutIcons, windows: s.windows, pinIcons: s.pinIcons, installedApps: s.installedApps };
  const windows = stripWindows(s.windows, s.closing, s.config.show_running_apps);
  return (
    <div class="zt-grid">
      {s.shortcuts.map((pin) => {
        const icon = pinIconUrl(pin, sources);
        return (
          <button type="button" key={pin.id} class="zt-tile" title={pin.target} onClick={() => a.launch({ name: pin.name, target: pin.target, icon })}>
            {icon ? <img class="zt-icon" src={icon} width={26} height={26} alt="" /> : <WidgetIcon icon={pin.icon} fallback="rocket" size="lg" />}
            <span>{pin.name}</span>
          </button>
        );
      })}
      {windows.map((w) => (
        <button type="button" key={w.hwnd} class="zt-tile" title={w.title} onClick={() => a.focusWindow(w.hwnd)}>
          <AppIcon url={w.icon_data_url} exeName={w.exe_name} />
          <span>{friendlyName(w.exe_name, w.title)}</span>
        </button>
      ))}
      {s.shortcuts.length + windows.length === 0 && <p class="zt-empty">{kNothingYet}</p>}
    </div>
  );
}

function ConnectivityPanel({ ctl }: { ctl: TaskbarController }) {
  const s = ctl.state;
  const lines = s.connectivity ? connectivityTooltip(s.connectivity).split(" · ") : ["Connectivity is not known yet."];
  return (
    <div class="zt-lines">
      {lines.map((line) => (
        <p key={line}>{line}</p>
      ))}
      <p>Volume {s.audio.master_muted ? 0 : Math.round(s.audio.master_volume * 100)}%</p>
    </div>
  );
}

function Choice<T extends string>({ label, value, options, onPick }: { label: string; value: T; options: readonly (readonly [T, string])[]; onPick: (v: T) => void }) {
  return (
    <div class="zt-choice" role="group" aria-label={label}>
      <span>{label}</span>
      {options.map(([v, text]) => (
        <button type="button" key={v} class={value === v ? "on" : ""} aria-pressed={value === v} onClick={() => onPick(v)}>
          {text}
        </button>
      ))}
    </div>
  );
}

function CustomizePanel({ ctl }: { ctl: TaskbarController }) {
  const c = ctl.state.config;
  const set = ctl.actions.updateConfig;
  const onOff = [["on", "On"], ["off", "Off"]] as const;
  const flag = (v: boolean) => (v ? "on" : "off");
  return (
    <div class="zt-settings">
      <Choice label="Style" value={c.style_mode} options={[["sync", "Sync"], ["glass", "Glass"], ["obsidian", "Obsidian"]]} onPick={(style_mode) => set({ style_mode })} />
      <Choice label="Labels" value={c.show_labels} options={[["active_hover", "Active"], ["always", "Always"], ["never", "Never"]]} onPick={(show_labels) => set({ show_labels })} />
      <Choice label="Running apps" value={flag(c.show_running_apps)} options={onOff} onPick={(v) => set({ show_running_apps: v === "on" })} />
      <Choice label="System pod" value={flag(c.show_system_pod)} options={onOff} onPick={(v) => set({ show_system_pod: v === "on" })} />
      <Choice label="Hide behind maximized" value={flag(c.auto_hide_maximized)} options={onOff} onPick={(v) => set({ auto_hide_maximized: v === "on" })} />
    </div>
  );
}

const kPanels = { search: SearchPanel, preview: PreviewPanel, connectivity: ConnectivityPanel, customize: CustomizePanel };

export function PanelFrame({ ctl, mode }: { ctl: TaskbarController; mode: Exclude<TaskbarMode, "none"> }) {
  const Content = kPanels[mode];
  return (
    <section class="zt-panel" aria-label={kTitles[mode]} data-testid="taskbar-panel" data-mode={mode}>
      <header>
        <h2>{kTitles[mode]}</h2>
        <button type="button" class="zt-round" aria-label="Close panel" onClick={() => ctl.actions.setMode("none")}>
          <X size={14} aria-hidden="true" />
        </button>
      </header>
      <Content ctl={ctl} />
    </section>
  );
}
