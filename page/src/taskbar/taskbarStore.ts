// The taskbar page's state and everything it does with the native half: the start sequence, the
// events it follows, its timers (hover, canvas, closing, trim) and its commands. Views read the
// state and call the actions; the rules live in the small modules beside this one.

import type { CommandArgsParam, CommandName, CommandResult } from "../bridge/commands";
import type { EventName, EventPayload } from "../bridge/events";
import type {
  AudioState,
  ConnectivityStatus,
  InstalledApp,
  RunningWindowInfo,
  UpdateCheckResult,
  UpdateProgress,
  WeatherSnapshot,
} from "../bridge/records";
import { defaultAudioState, defaultTheme, taskbarFrom } from "../notch/pageDefaults";
import { smallStore, type SmallStore } from "../notch/smallStore";
import type { AppShortcut, TaskbarConfig, ZivoPersistedState, ZivoThemeConfig } from "../state/types";
import { loadHistory, recordLaunch, saveHistory, seedHistory, type HistoryEntry, type KeyValueStore, type Launch } from "./appHistory";
import { capsuleShape, isTucked, taskbarHitBox, type CapsuleShape, type TaskbarMode } from "./capsuleShape";
import { friendlyName } from "./friendlyName";
import { loadPinIcons, mergePinIcons, savePinIcons, type PinIcons } from "./pinIconCache";
import { audioChanged } from "./podTexts";
import { movePin, shortcutIconTargets, stripWindows, withPin } from "./stripItems";
import { applyWindowList } from "./windowList";

export interface TaskbarBridge {
  insideShell: boolean;
  invoke<C extends CommandName>(cmd: C, ...rest: CommandArgsParam<C>): Promise<CommandResult<C>>;
  listen<E extends EventName>(event: E, handler: (payload: EventPayload<E>) => void): () => void;
}

export interface TaskbarState {
  doc: ZivoPersistedState | null;
  config: TaskbarConfig;
  theme: ZivoThemeConfig;
  shortcuts: AppShortcut[];
  windows: RunningWindowInfo[];
  installedApps: InstalledApp[];
  audio: AudioState;
  connectivity: ConnectivityStatus | null;
  weather: WeatherSnapshot | null;
  update: UpdateCheckResult | null;
  updateProgress: UpdateProgress | null;
  mode: TaskbarMode;
  hovered: boolean;
  fullScreen: boolean;
  maximized: boolean;
  gaming: boolean;
  gamingSettled: boolean;
  closing: number[];
  hoveredItem: string | null;
  canvasExpanded: boolean;
  dragOver: boolean;
  searchText: string;
  volumeOpen: boolean;
  clockDateShown: boolean;
  shortcutIcons: Record<string, string>;
  exeIcons: Record<string, string>;
  history: HistoryEntry[];
  pinIcons: PinIcons;
  /** The minute the clock shows, as a Date's milliseconds. */
  clock: number;
}

export const kDelays = {
  unhoverMs: 260,
  collapseCanvasMs: 220,
  dropAppsMs: 320,
  trimMs: 2000,
  closingMs: 2400,
  gamingSettleMs: 360,
  clockMs: 5000,
  weatherMs: 900_000,
} as const;

/** The taskbar's own theme defaults differ from the notch's only in its motion. */
export function taskbarTheme(received: unknown): ZivoThemeConfig {
  const base = { ...defaultTheme(), anim_style: "silky" };
  return typeof received === "object" && received !== null && !Array.isArray(received)
    ? { ...base, ...(received as Partial<ZivoThemeConfig>) }
    : base;
}

export function initialTaskbarState(storage: KeyValueStore | null, now: number): TaskbarState {
  return {
    doc: null,
    config: taskbarFrom(null),
    theme: taskbarTheme(null),
    shortcuts: [],
    windows: [],
    installedApps: [],
    audio: defaultAudioState(),
    connectivity: null,
    weather: null,
    update: null,
    updateProgress: null,
    mode: "none",
    hovered: false,
    fullScreen: false,
    maximized: false,
    gaming: false,
    gamingSettled: false,
    closing: [],
    hoveredItem: null,
    canvasExpanded: false,
    dragOver: false,
    searchText: "",
    volumeOpen: false,
    clockDateShown: false,
    shortcutIcons: {},
    exeIcons: {},
    history: loadHistory(storage),
    pinIcons: loadPinIcons(storage),
    clock: minuteOf(now),
  };
}

function minuteOf(ms: number): number {
  return Math.floor(ms / 60_000) * 60_000;
}

export function tuckedOf(s: TaskbarState): boolean {
  return isTucked({
    gaming: s.gaming,
    fullScreen: s.fullScreen,
    maximized: s.maximized,
    autoHideMaximized: s.config.auto_hide_maximized,
    hovered: s.hovered,
    mode: s.mode,
  });
}

export function shapeOf(s: TaskbarState): CapsuleShape {
  return capsuleShape({
    mode: s.mode,
    tucked: tuckedOf(s),
    pins: s.shortcuts.length,
    windows: stripWindows(s.windows, s.closing, s.config.show_running_apps).length,
    showLabels: s.config.show_labels,
    showSystemPod: s.config.show_system_pod,
    connectivityKnown: s.connectivity !== null,
    weatherKnown: s.weather !== null,
    volumeOpen: s.volumeOpen,
    clockDateShown: s.clockDateShown,
  });
}

const ignore = () => undefined;

type Timer = ReturnType<typeof setTimeout>;

export class TaskbarController {
  readonly store: SmallStore<TaskbarState>;
  private readonly timers = new Map<string, Timer>();
  private readonly stops: Array<() => void> = [];
  private known: ReadonlySet<number> | null = null;
  private lastHitBox = "";
  private weatherTimer: ReturnType<typeof setInterval> | null = null;
  private lastIconTargets = "";

  constructor(
    private readonly bridge: TaskbarBridge,
    private readonly storage: KeyValueStore | null,
    private readonly now: () => number = Date.now,
  ) {
    this.store = smallStore(initialTaskbarState(storage, now()));
  }

  get state(): TaskbarState {
    return this.store.get();
  }

  private call<C extends CommandName>(cmd: C, ...rest: CommandArgsParam<C>): Promise<CommandResult<C>> {
    // Without the native shell the page renders with its defaults and calls nothing.
    if (!this.bridge.insideShell) return new Promise(() => undefined);
    return this.bridge.invoke(cmd, ...rest);
  }

  private commit(patch: Partial<TaskbarState>): void {
    const before = this.state;
    this.store.set(patch);
    const after = this.state;
    this.reportHitBox();
    if (after.config.show_system_pod && !before.config.show_system_pod && after.doc) this.startPod();
    if (!after.config.show_system_pod && this.weatherTimer !== null) {
      clearInterval(this.weatherTimer);
      this.weatherTimer = null;
    }
    if (after.shortcuts !== before.shortcuts) this.loadShortcutIcons();
  }

  private later(name: string, ms: number, run: () => void): void {
    this.cancel(name);
    this.timers.set(
      name,
      setTimeout(() => {
        this.timers.delete(name);
        run();
      }, ms),
    );
  }

  private cancel(name: string): void {
    const t = this.timers.get(name);
    if (t !== undefined) clearTimeout(t);
    this.timers.delete(name);
  }

  start(): void {
    const on = <E extends EventName>(event: E, handler: (payload: EventPayload<E>) => void) =>
      this.stops.push(this.bridge.listen(event, handler));
    on("zivo://taskbar-config", (config) => this.commit({ config: taskbarFrom(config) }));
    on("zivo://state-sync", (doc) => this.applyDocument(doc));
    on("zivo://open-windows", (list) => this.applyWindows(list));
    on("zivo://connectivity", (connectivity) => this.commit({ connectivity }));
    on("zivo://audio", (audio) => {
      if (audioChanged(this.state.audio, audio)) this.commit({ audio });
    });
    on("zivo://fullscreen", (fullScreen) => this.commit({ fullScreen: fullScreen === true }));
    on("zivo://maximized", (maximized) => this.commit({ maximized: maximized === true }));
    on("zivo://gaming-mode", (gaming) => this.setGaming(gaming === true));
    on("zivo://update-available", (update) => this.commit({ update }));
    on("zivo://update-progress", (updateProgress) => this.commit({ updateProgress }));
    on("zivo://taskbar-drag-over", (dragOver) => {
      if (dragOver === true) this.hoverIn();
      this.commit({ dragOver: dragOver === true });
    });
    on("zivo://taskbar-hover", (hover) => (hover === true ? this.hoverIn() : this.hoverOutLater()));

    // The pod waits for the document: the weather city and the pod switch are in it.
    this.call("get_persisted_state")
      .then((doc) => this.applyDocument(doc), ignore)
      .then(() => {
        if (this.state.config.show_system_pod && this.weatherTimer === null) this.startPod();
      });
    this.call("get_open_windows").then((list) => this.applyFirstWindows(list), ignore);
    this.call("get_audio_state").then((audio) => this.commit({ audio }), ignore);

    const clock = setInterval(() => {
      const minute = minuteOf(this.now());
      if (minute !== this.state.clock) this.commit({ clock: minute });
    }, kDelays.clockMs);
    this.stops.push(() => clearInterval(clock));
    this.reportHitBox();
    this.later("canvas", kDelays.collapseCanvasMs, () => this.collapseCanvas());
  }

  stop(): void {
    for (const stop of this.stops.splice(0)) stop();
    for (const name of [...this.timers.keys()]) this.cancel(name);
    if (this.weatherTimer !== null) clearInterval(this.weatherTimer);
    this.weatherTimer = null;
  }

  private applyDocument(doc: ZivoPersistedState): void {
    if (typeof doc !== "object" || doc === null) return;
    const shortcuts = Array.isArray(doc.widgets?.shortcuts) ? doc.widgets.shortcuts : this.state.shortcuts;
    this.commit({ doc, config: taskbarFrom(doc.taskbar), theme: taskbarTheme(doc.theme), shortcuts });
  }

  private startPod(): void {
    this.call("get_connectivity_status").then((connectivity) => this.commit({ connectivity }), ignore);
    this.refreshWeather();
    if (this.weatherTimer !== null) clearInterval(this.weatherTimer);
    this.weatherTimer = setInterval(() => this.refreshWeather(), kDelays.weatherMs);
  }

  private refreshWeather(): void {
    const widgets = this.state.doc?.widgets;
    const city = widgets?.weather_city?.trim() || "Manila";
    const unit = widgets?.weather_unit || "C";
    this.call("get_weather", { city, unit }).then((weather) => this.commit({ weather }), ignore);
  }

  private loadShortcutIcons(): void {
    const targets = shortcutIconTargets(this.state.shortcuts);
    const key = JSON.stringify(targets);
    if (targets.length === 0 || key === this.lastIconTargets) return;
    this.lastIconTargets = key;
    this.call("get_shortcut_icons", { targets }).then(
      (icons) => this.commit({ shortcutIcons: { ...this.state.shortcutIcons, ...icons } }),
      ignore,
    );
  }

  private applyFirstWindows(list: RunningWindowInfo[]): void {
    if (!Array.isArray(list)) return;
    this.applyWindows(list);
    if (this.state.history.length === 0) {
      const seeded = seedHistory(this.state.windows, this.now());
      if (seeded.length > 0) {
        saveHistory(this.storage, seeded);
        this.commit({ history: seeded });
      }
    }
  }

  private applyWindows(list: RunningWindowInfo[]): void {
    if (!Array.isArray(list)) return;
    const s = this.state;
    const update = applyWindowList({ exeIcons: s.exeIcons, known: this.known, closing: s.closing }, list);
    this.known = update.known;
    let history = s.history;
    for (const w of update.appeared) {
      history = recordLaunch(
        history,
        { name: friendlyName(w.exe_name, w.title), target: w.exe_path, exeName: w.exe_name, icon: w.icon_data_url, increment: true },
        this.now(),
      );
    }
    if (history !== s.history) saveHistory(this.storage, history);
    const merged = mergePinIcons(s.pinIcons, update.pinIcons);
    const pinIcons = merged ? savePinIcons(this.storage, merged) : s.pinIcons;
    this.commit({ windows: update.windows, exeIcons: update.exeIcons, closing: [...update.closing], history, pinIcons });
  }

  private reportHitBox(): void {
    const s = this.state;
    const box = taskbarHitBox(shapeOf(s), s.mode, s.canvasExpanded);
    const key = JSON.stringify(box);
    if (key === this.lastHitBox) return;
    this.lastHitBox = key;
    this.call("update_taskbar_hit_box", { hitBox: box }).catch(ignore);
  }

  private collapseCanvas(): void {
    this.commit({ canvasExpanded: false });
    this.call("set_taskbar_expanded_canvas", { expanded: false }).catch(ignore);
  }

  private hoverIn(): void {
    this.cancel("unhover");
    if (!this.state.hovered) this.commit({ hovered: true });
  }

  private hoverOutLater(): void {
    this.later("unhover", kDelays.unhoverMs, () => this.commit({ hovered: false }));
  }

  private setGaming(gaming: boolean): void {
    if (gaming) {
      this.setMode("none");
      this.cancel("unhover");
      this.commit({ gaming: true, hovered: false, searchText: "" });
      this.later("gaming", kDelays.gamingSettleMs, () => this.commit({ gamingSettled: true }));
    } else {
      this.cancel("gaming");
      this.commit({ gaming: false, gamingSettled: false });
    }
  }

  readonly actions = {
    setMode: (mode: TaskbarMode) => this.setMode(mode),
    toggleMode: (mode: TaskbarMode) => this.setMode(this.state.mode === mode ? "none" : mode),
    pointerEnter: () => this.hoverIn(),
    pointerLeave: () => {
      this.commit({ hoveredItem: null });
      if (this.state.mode === "none") this.hoverOutLater();
    },
    /** A click on the sliver opens the bar under the pointer. */
    expandSliver: () => this.hoverIn(),
    setHoveredItem: (hoveredItem: string | null) => this.commit({ hoveredItem }),
    setSearchText: (searchText: string) => this.commit({ searchText }),
    setVolumeOpen: (volumeOpen: boolean) => this.commit({ volumeOpen }),
    setClockDateShown: (clockDateShown: boolean) => this.commit({ clockDateShown }),
    focusWindow: (hwnd: number) => {
      this.call("focus_or_toggle_window", { hwnd }).catch(ignore);
      this.setMode("none");
    },
    closeWindow: (hwnd: number) => {
      this.commit({ hoveredItem: null, closing: [...this.state.closing.filter((h) => h !== hwnd), hwnd] });
      this.call("close_window", { hwnd }).catch(ignore);
      // A window that refuses to close comes back.
      this.later(`closing-${hwnd}`, kDelays.closingMs, () =>
        this.commit({ closing: this.state.closing.filter((h) => h !== hwnd) }),
      );
    },
    launch: (launch: Omit<Launch, "increment">) => {
      if (launch.name) {
        const history = recordLaunch(this.state.history, { ...launch, increment: true }, this.now());
        saveHistory(this.storage, history);
        this.commit({ history });
      }
      this.call("launch_shortcut", { target: launch.target }).catch(ignore);
      this.setMode("none");
    },
    pin: (name: string, target: string) => this.saveShortcuts(withPin(this.state.shortcuts, name, target, this.now())),
    unpin: (id: string) => {
      const next = this.state.shortcuts.filter((s) => s.id !== id);
      this.saveShortcuts(next.length === this.state.shortcuts.length ? null : next);
    },
    movePin: (fromId: string, toId: string) => this.saveShortcuts(movePin(this.state.shortcuts, fromId, toId)),
    updateConfig: (patch: Partial<TaskbarConfig>) => {
      const config = { ...this.state.config, ...patch };
      this.commit({ config });
      this.call("update_taskbar_config", { config }).catch(ignore);
    },
    updateTheme: (patch: Partial<ZivoThemeConfig>) => {
      const doc = this.state.doc;
      const theme = { ...this.state.theme, ...patch };
      this.commit({ theme });
      if (doc) this.saveDocument({ ...doc, theme: { ...doc.theme, ...patch } });
    },
    setVolume: (level: number) => {
      this.commit({ audio: { ...this.state.audio, master_volume: level, master_muted: level <= 0 } });
      this.call("set_volume", { level }).catch(ignore);
    },
    showDesktop: () => this.call("show_desktop_toggle").catch(ignore),
    restoreNativeTaskbar: () => this.call("restore_windows_taskbar").catch(ignore),
    toggleGaming: () => {
      const enabled = !this.state.gaming;
      this.setGaming(enabled);
      this.call("set_gaming_mode", { enabled }).catch(ignore);
    },
    installUpdate: () => {
      const u = this.state.update;
      if (u?.download_url) this.call("install_update", { downloadUrl: u.download_url, sha256: u.sha256 }).catch(ignore);
    },
  };

  private saveShortcuts(next: AppShortcut[] | null): void {
    const doc = this.state.doc;
    // Pages never save before they have the native document: it would overwrite the user's data.
    if (!next || !doc) return;
    this.commit({ shortcuts: next });
    this.saveDocument({ ...doc, widgets: { ...doc.widgets, shortcuts: next } });
  }

  private saveDocument(next: ZivoPersistedState): void {
    this.commit({ doc: next });
    this.call("save_persisted_state", { next }).catch(ignore);
  }

  private setMode(mode: TaskbarMode): void {
    const from = this.state.mode;
    if (mode === from) return;
    if (mode !== "none") {
      for (const name of ["canvas", "dropApps", "trim"]) this.cancel(name);
      this.commit({ mode, canvasExpanded: true });
      if (from === "none") this.call("set_taskbar_expanded_canvas", { expanded: true }).catch(ignore);
      this.call("set_taskbar_input_focus", { focused: mode === "search" }).catch(ignore);
      if (mode === "search" && this.state.installedApps.length === 0) {
        this.call("get_installed_apps").then((installedApps) => this.commit({ installedApps }), ignore);
      }
      return;
    }
    this.commit({ mode, searchText: "" });
    this.call("set_taskbar_input_focus", { focused: false }).catch(ignore);
    this.later("canvas", kDelays.collapseCanvasMs, () => this.collapseCanvas());
    this.later("dropApps", kDelays.dropAppsMs, () => this.commit({ installedApps: [] }));
    this.later("trim", kDelays.trimMs, () => this.call("trim_ram").catch(ignore));
  }
}
