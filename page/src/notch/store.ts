// The notch page's state and the actions the views call. NotchPage owns the state; the panel, the
// first-run overlays and the tab views read it through `useNotch()` and change it only through
// the actions, so every document edit passes the one `update` function (and is saved from there).

import { createContext } from "preact";
import { useContext } from "preact/hooks";
import type { CommandArgsParam, CommandName, CommandResult } from "../bridge/commands";
import type { EventName, EventPayload } from "../bridge/events";
import { visibleInterval } from "../common/pageVisibility";
import type {
  AppContextEvent,
  AudioState,
  LyricsResult,
  ClipboardEntry,
  MediaSnapshot,
  SystemTelemetry,
  UpdateCheckResult,
  UpdateProgress,
  WinNotification,
} from "../bridge/records";
import type { WidgetPreferences, ZivoPersistedState, ZivoThemeConfig } from "../state/types";
import { loadRetryDelayMs } from "./documentLoad";
import { enabledDockCount, normalizeDock, slideDirection, tabOrder } from "./dockTabs";
import {
  advance,
  isExpanded,
  kInitialOpenClose,
  nextDueAt,
  reduceOpenClose,
  type OpenCloseEvent,
  type OpenCloseState,
} from "./openClose";
import {
  defaultAudioState,
  defaultMediaSnapshot,
  defaultWidgets,
  loadedDocument,
  overlayDocument,
  pageDefaults,
  startPlan,
  withAutoHideToggled,
  withTaskbarConfig,
  withThemePatch,
} from "./pageDefaults";
import {
  clearPeek,
  gamingPeek,
  makePeek,
  showPeek,
  startupPeek,
  type PeekRequest,
  type PeekSlot,
} from "./peeks";
import { hasActivity, hitBoxChanged, hitBoxFor, lyricPillWidth, pillShape, showsLyricPill, type PillShape } from "./pillShape";
import { fontStackOf } from "./themeVars";
import type { FeatureContext } from "./features";
import { kNotchFeatures } from "./featureList";
import { VolumeWheel } from "./tabs/media/volumeWheel";
import { currentLineText, kDefaultLyricOffset, type AlbumColors } from "./tabs/media/lyricsModel";
import { installUpdate } from "./tabs/system/updates";

/** The focus timer as far as the pill needs it; the focus tab drives it. */
export interface FocusTimerState {
  running: boolean;
  /** The mode: "focus", "short" or "long" (tabs/focus/focusTimer.ts). */
  phase: string;
  remainingSecs: number;
  totalSecs: number;
}

export const kIdleFocusTimer: FocusTimerState = { running: false, phase: "focus", remainingSecs: 0, totalSecs: 0 };

export interface NotchState {
  /** The page's copy of the state document: page defaults until the native one arrives. */
  doc: ZivoPersistedState;
  /**
   * Set once the first load finished, whether it succeeded or not. Saving waits for a load that
   * succeeded (failed loads are tried again meanwhile).
   */
  loaded: boolean;
  /** Running inside the shell (false in a plain browser preview: no native calls). */
  insideShell: boolean;
  version: string | null;
  media: MediaSnapshot;
  audio: AudioState;
  clipboard: ClipboardEntry[];
  notifications: WinNotification[];
  unread: number;
  telemetry: SystemTelemetry | null;
  update: UpdateCheckResult | null;
  updateProgress: UpdateProgress | null;
  launchAtStartup: boolean;
  gamingMode: boolean;
  fullScreen: boolean;
  maximized: boolean;
  appContext: AppContextEvent;
  /** The four reasons for being expanded. */
  open: boolean;
  pinned: boolean;
  inputFocus: boolean;
  dragOver: boolean;
  /** Any of the four reasons holds. */
  expanded: boolean;
  activeTab: string;
  /** +1 when the last switch went right (or stayed), −1 when it went left. */
  slideDirection: 1 | -1;
  /** The System tab's selected pane ("overview", "updates", ...). */
  systemPane: string;
  peek: PeekSlot | null;
  /** Refreshed every 5 s when the minute changes. */
  clock: Date;
  guideOpen: boolean;
  lyricsFloating: boolean;
  focusTimer: FocusTimerState;
  /** Music Zivo paused for a call, to be resumed when the microphone is free again. */
  pausedByCall: boolean;
  /** The lyrics of the last request (tabs/media/lyricsEvents.ts). */
  lyrics: LyricsResult | null;
  lyricsLoading: boolean;
  /** Seconds added to the live position when picking the line; ±5, one decimal. */
  lyricOffset: number;
  /** The current line as last published (−1 without lines). */
  lyricIndex: number;
  albumColors: AlbumColors | null;
  lyricsPaneOpen: boolean;
}

/**
 * A document edit. `theme` and `widgets` are patches laid over the current record (or its
 * defaults); every other key replaces the document's field.
 */
export type DocEdit = Partial<Omit<ZivoPersistedState, "theme" | "widgets">> & {
  theme?: Partial<ZivoThemeConfig>;
  widgets?: Partial<WidgetPreferences>;
};

export interface NotchActions {
  /** The one way to edit the document: applies locally, saves once loaded (inside the shell). */
  update(edit: DocEdit | ((doc: ZivoPersistedState) => DocEdit)): void;
  /** Shows a peek in the one slot, replacing the current one. Returns its id. */
  showPeek(request: PeekRequest): string;
  /** Clears the slot when it still holds this peek. */
  clearPeek(id: string): void;
  /**
   * Switches the panel's tab. The slide direction follows the tab order unless given.
   * Unknown ids are accepted (a lazily loaded view decides what to show).
   */
  switchTab(id: string, direction?: 1 | -1): void;
  setSystemPane(pane: string): void;
  /** Sets the open reason at once (a click). */
  openPanel(): void;
  /** Drops open, pinned and input focus locally (gaming mode on, lyrics torn off). */
  closePanel(): void;
  /** Toggles or sets the pin, and tells the native side. */
  setPinned(pinned: boolean): void;
  /** Text fields call this on focus and blur, so the panel stays open while typing. */
  setInputFocus(focused: boolean): void;
  /** Gaming mode from the page: locally (closing and unpinning when on) and natively. */
  setGamingMode(enabled: boolean): void;
  setGuideOpen(open: boolean): void;
  /** Accepting the notice: saves `has_accepted_eula` and opens the guide. */
  acceptEula(): void;
  /** Leaves the guide (saves `has_seen_guide`); with a tab, switches to it as well. */
  dismissGuide(thenTab?: string): void;
  setLaunchAtStartup(enabled: boolean): void;
  setFocusTimer(timer: FocusTimerState): void;
  setUpdate(result: UpdateCheckResult | null): void;
  setTelemetry(telemetry: SystemTelemetry | null): void;
  setClipboard(entries: ClipboardEntry[]): void;
  setNotifications(list: WinNotification[]): void;
  setUnread(count: number): void;
  setLyricsFloating(floating: boolean): void;
  /** Files are being dragged over the notch (one of the four reasons for being expanded). */
  setDragOver(over: boolean): void;
}

export interface NotchStore {
  state: NotchState;
  actions: NotchActions;
}

export const NotchContext = createContext<NotchStore | null>(null);

/** The notch page's store; only valid below NotchPage (or a test's provider). */
export function useNotch(): NotchStore {
  const store = useContext(NotchContext);
  if (!store) throw new Error("useNotch() used outside the notch page");
  return store;
}

// ---- The controller behind the store ------------------------------------------------------------

/** The bridge as the controller uses it; tests and the preview pass their own. */
export interface NotchBridge {
  insideShell: boolean;
  invoke<C extends CommandName>(cmd: C, ...rest: CommandArgsParam<C>): Promise<CommandResult<C>>;
  listen<E extends EventName>(event: E, handler: (payload: EventPayload<E>) => void): () => void;
  emit?<E extends EventName>(event: E, payload: EventPayload<E>): Promise<void>;
}

/** Width of a text in the lyric pill's type, or null when nothing can measure. */
export type MeasureText = (text: string, fontStack: string) => number | null;

export const kTrimAfterCollapseMs = 3500;
export const kTrimAfterQuietMs = 2200;
const kClockCheckMs = 5000;

const ignore = () => {};

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function initialNotchState(insideShell: boolean, now = new Date()): NotchState {
  return {
    doc: pageDefaults(),
    loaded: false,
    insideShell,
    version: null,
    media: defaultMediaSnapshot(),
    audio: defaultAudioState(),
    clipboard: [],
    notifications: [],
    unread: 0,
    telemetry: null,
    update: null,
    updateProgress: null,
    launchAtStartup: false,
    gamingMode: false,
    fullScreen: false,
    maximized: false,
    appContext: { mode: "desktop", app_name: "Desktop" },
    open: false,
    pinned: false,
    inputFocus: false,
    dragOver: false,
    expanded: false,
    activeTab: "home",
    slideDirection: 1,
    systemPane: "overview",
    peek: null,
    clock: now,
    guideOpen: false,
    lyricsFloating: false,
    focusTimer: kIdleFocusTimer,
    pausedByCall: false,
    lyrics: null,
    lyricsLoading: false,
    lyricOffset: kDefaultLyricOffset,
    lyricIndex: -1,
    albumColors: null,
    lyricsPaneOpen: false,
  };
}

/** The text the lyric pill shows: the current line, else title and artist. */
export function pillLineText(s: Pick<NotchState, "media"> & Partial<Pick<NotchState, "lyrics" | "lyricIndex">>): string {
  const lyricLine = currentLineText(s.lyrics ?? null, s.lyricIndex ?? -1);
  if (lyricLine) return lyricLine;
  return [s.media.title, s.media.artist].filter((t) => t).join(" · ");
}

/** What the pill is showing, derived from the state. */
export function shapeOf(s: NotchState, measure: MeasureText | null): PillShape {
  const theme = s.doc.theme as Partial<NotchState["doc"]["theme"]>;
  const mediaPlaying = s.media.has_session !== false && s.media.is_playing;
  const lyricPill = showsLyricPill({ mediaPlaying, showPillLyrics: theme.show_pill_lyrics, lyricsFloating: s.lyricsFloating });
  const activity = hasActivity({
    mediaPlaying,
    focusRunning: s.focusTimer.running,
    micInUse: s.audio.mic_in_use,
    unread: s.unread,
    updateAvailable: s.update?.update_available === true,
    shelfCount: Array.isArray(s.doc.shelf_files) ? s.doc.shelf_files.length : 0,
  });
  const fontStack = fontStackOf(theme.font_family);
  const dock = normalizeDock(s.doc.widgets?.dock_items);
  return pillShape({
    insideShell: s.insideShell,
    loaded: s.loaded,
    hasAcceptedEula: s.doc.has_accepted_eula === true,
    gamingMode: s.gamingMode,
    fullScreen: s.fullScreen,
    maximized: s.maximized,
    autoHideMaximized: theme.auto_hide_maximized !== false,
    expanded: s.expanded,
    peekKind: s.expanded ? null : (s.peek?.peek.kind ?? null),
    fontScale: typeof theme.font_scale === "string" ? theme.font_scale : "md",
    enabledDockCount: enabledDockCount(dock),
    activity,
    lyricPill,
    lyricWidth: lyricPill ? lyricPillWidth(pillLineText(s), measure && ((t) => measure(t, fontStack))) : 0,
  });
}

/**
 * Owns the notch page's state, timers and native traffic, free of any view so the rules can be
 * driven with fake timers. Views read `state` and call `actions`; NotchPage re-renders on change.
 */
export class NotchController implements NotchStore {
  state: NotchState;
  shape: PillShape;
  readonly actions: NotchActions;
  private oc: OpenCloseState = kInitialOpenClose;
  private ocTimer: ReturnType<typeof setTimeout> | undefined;
  private peekTimer: ReturnType<typeof setTimeout> | undefined;
  private trimCollapsedTimer: ReturnType<typeof setTimeout> | undefined;
  private trimQuietTimer: ReturnType<typeof setTimeout> | undefined;
  private stopClock: () => void = () => undefined;
  private loadTimer: ReturnType<typeof setTimeout> | undefined;
  /** A `get_persisted_state` has succeeded: from now on edits are saved. */
  private documentLoaded = false;
  private wasCollapsed = false;
  private wasQuiet = false;
  private reportedShape: PillShape | null = null;
  private syncedBeforeLoad = false;
  private listeners = new Set<() => void>();
  private unlisteners: Array<() => void> = [];
  private stopped = false;
  private volumeWheel: VolumeWheel | null = null;

  constructor(
    private readonly bridge: NotchBridge,
    private measure: MeasureText | null = null,
  ) {
    this.state = initialNotchState(bridge.insideShell);
    this.shape = shapeOf(this.state, measure);
    this.actions = this.makeActions();
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  setMeasure(measure: MeasureText | null): void {
    this.measure = measure;
    this.commit({});
  }

  /** The start sequence: subscriptions, the document load and the parallel requests. */
  start(): void {
    this.subscribeEvents();
    const ctx = this.featureContext();
    for (const feature of kNotchFeatures) feature(ctx);
    // Checked at once when a hidden page shows again, so a waking clock is never a minute behind.
    this.stopClock = visibleInterval(() => {
      const now = new Date();
      const shown = this.state.clock;
      if (now.getMinutes() !== shown.getMinutes() || now.getHours() !== shown.getHours()) this.commit({ clock: now });
    }, kClockCheckMs);
    this.commit({});
    if (!this.bridge.insideShell) {
      this.commit({ loaded: true });
      return;
    }
    const call = this.bridge.invoke.bind(this.bridge) as NotchBridge["invoke"];
    call("get_app_version").then((version) => this.commit({ version }), ignore);
    this.loadDocument(0);
    call("get_launch_at_startup").then((launchAtStartup) => this.commit({ launchAtStartup }), ignore);
  }

  stop(): void {
    this.stopped = true;
    for (const off of this.unlisteners) off();
    this.unlisteners = [];
    for (const t of [this.ocTimer, this.peekTimer, this.trimCollapsedTimer, this.trimQuietTimer, this.loadTimer]) clearTimeout(t);
    this.stopClock();
    this.listeners.clear();
  }

  // ---- Pointer input from the pill ----

  pointerEnter(): void {
    this.openClose({ type: "pointer-enter" });
  }

  pointerLeave(): void {
    this.openClose({ type: "pointer-leave" });
  }

  /** A click on the collapsed pill. */
  clickCollapsed(): void {
    this.openClose({ type: "click" });
  }

  /** A lyric-pill drag started: the pill must not open under the pointer. */
  cancelOpenTimer(): void {
    this.openClose({ type: "cancel-open-timer" });
  }

  /** The wheel over the collapsed pill changes the volume (tabs/media/volumeWheel.ts). */
  wheel(deltaY: number): void {
    if (this.state.expanded || deltaY === 0) return;
    (this.volumeWheel ??= new VolumeWheel(this.featureContext())).notch(deltaY);
  }

  /** Releasing a long downward drag of the lyric pill tears the lyrics off into their window. */
  detachLyrics(x: number | null, y: number | null): void {
    this.openClose({ type: "force-close" });
    this.commit({ lyricsFloating: true });
    this.call("detach_floating_lyrics", { x, y });
  }

  /** "Update Now" on the update alert: starts the install of the last result. */
  installUpdate(): void {
    if (this.state.update?.update_available) installUpdate();
  }

  // ---- Internals ----

  private loadDocument(failures: number): void {
    this.bridge.invoke("get_persisted_state").then(
      (received) => {
        if (this.stopped) return;
        // A sync that landed first already carries a document at least as new as this reply.
        const doc = this.syncedBeforeLoad ? this.state.doc : loadedDocument(received);
        this.documentLoaded = true;
        this.commit({ doc });
        const plan = startPlan(doc);
        // The guide may have been opened on the defaults while earlier attempts failed.
        this.commit({ guideOpen: plan ? plan.openGuide : failures > 0 ? false : this.state.guideOpen });
        if (plan) this.actions.showPeek(plan.peek);
        this.commit({ loaded: true });
      },
      () => {
        if (this.stopped) return;
        this.commit({ loaded: true });
        this.loadTimer = setTimeout(() => this.loadDocument(failures + 1), loadRetryDelayMs(failures + 1));
      },
    );
  }

  private call<C extends CommandName>(cmd: C, ...rest: CommandArgsParam<C>): void {
    // Native calls from the page never fail it: the page keeps its previous values.
    if (this.bridge.insideShell) this.bridge.invoke(cmd, ...rest).catch(ignore);
  }

  private commit(patch: Partial<NotchState>): void {
    if (this.stopped) return;
    let next: NotchState = { ...this.state, ...patch };
    const expanded = isExpanded(this.oc);
    next = { ...next, open: this.oc.open, pinned: this.oc.pinned, inputFocus: this.oc.inputFocus, dragOver: this.oc.dragOver, expanded };
    if (expanded && next.activeTab === "notifs" && next.unread !== 0) next = { ...next, unread: 0 };
    this.state = next;
    this.shape = shapeOf(next, this.measure);
    if (this.bridge.insideShell && hitBoxChanged(this.reportedShape, this.shape)) {
      this.reportedShape = this.shape;
      this.call("update_hit_box", { hitBox: hitBoxFor(this.shape) });
    }
    this.scheduleTrims();
    for (const listener of [...this.listeners]) listener();
  }

  private scheduleTrims(): void {
    if (!this.bridge.insideShell) return;
    const collapsed = !this.state.expanded;
    const quiet = collapsed && this.state.peek === null;
    if (collapsed !== this.wasCollapsed) {
      clearTimeout(this.trimCollapsedTimer);
      this.trimCollapsedTimer = collapsed ? setTimeout(() => this.call("trim_ram"), kTrimAfterCollapseMs) : undefined;
      this.wasCollapsed = collapsed;
    }
    if (quiet !== this.wasQuiet) {
      clearTimeout(this.trimQuietTimer);
      this.trimQuietTimer = quiet ? setTimeout(() => this.call("trim_ram"), kTrimAfterQuietMs) : undefined;
      this.wasQuiet = quiet;
    }
  }

  private openClose(event: OpenCloseEvent): void {
    const trigger = (this.state.doc.theme as Partial<NotchState["doc"]["theme"]>)?.open_trigger ?? "hover";
    this.oc = reduceOpenClose(this.oc, event, Date.now(), trigger);
    this.armOpenCloseTimer();
    this.commit({});
  }

  private armOpenCloseTimer(): void {
    clearTimeout(this.ocTimer);
    const due = nextDueAt(this.oc);
    if (due === null) return;
    this.ocTimer = setTimeout(() => {
      this.oc = advance(this.oc, Math.max(Date.now(), due));
      this.armOpenCloseTimer();
      this.commit({});
    }, Math.max(0, due - Date.now()));
  }

  private featureContext(): FeatureContext {
    const ctl = this;
    const bridge = this.bridge;
    return {
      get state() {
        return ctl.state;
      },
      get shape() {
        return ctl.shape;
      },
      insideShell: bridge.insideShell,
      actions: this.actions,
      commit: (patch) => this.commit(patch),
      assign: (patch) => {
        if (!this.stopped) this.state = { ...this.state, ...patch };
      },
      call: (cmd, ...rest) => this.call(cmd, ...rest),
      invoke: (cmd, ...rest) =>
        bridge.insideShell ? bridge.invoke(cmd, ...rest) : Promise.reject(new Error("outside the shell")),
      listen: (event, handler) => {
        this.unlisteners.push(this.bridge.listen(event, handler));
      },
      emit: (event, payload) => {
        if (bridge.insideShell && bridge.emit) bridge.emit(event, payload).catch(ignore);
      },
      watch: (handler) => {
        if (!this.stopped) this.listeners.add(handler);
      },
      get stopped() {
        return ctl.stopped;
      },
    };
  }

  private tabOrder(): string[] {
    return tabOrder(normalizeDock(this.state.doc.widgets?.dock_items));
  }

  private subscribeEvents(): void {
    const on = <E extends EventName>(event: E, handler: (payload: EventPayload<E>) => void) =>
      this.unlisteners.push(this.bridge.listen(event, handler));
    const a = this.actions;

    on("zivo://hover", (hovering) => this.openClose({ type: "native-hover", hovering: hovering === true }));
    on("zivo://click", () => this.openClose({ type: "click" }));
    on("zivo://fullscreen", (fullScreen) => this.commit({ fullScreen: fullScreen === true }));
    on("zivo://maximized", (maximized) => this.commit({ maximized: maximized === true }));
    on("zivo://app-context", (appContext) => this.commit({ appContext }));
    on("zivo://toggle-autohide", () => a.update((doc) => ({ theme: withAutoHideToggled(doc).theme })));
    on("zivo://gaming-mode", (on) => {
      const enabled = on === true;
      if (enabled) this.oc = reduceOpenClose(this.oc, { type: "force-close" }, Date.now(), "hover");
      this.commit({ gamingMode: enabled });
      a.showPeek(gamingPeek(enabled));
    });
    on("zivo://taskbar-config", (config) => this.commit({ doc: withTaskbarConfig(this.state.doc, config) }));
    on("zivo://state-sync", (doc) => {
      if (!this.documentLoaded) this.syncedBeforeLoad = true;
      this.commit({ doc: overlayDocument(this.state.doc, doc) });
    });
    on("zivo://startup-changed", (enabled) => {
      this.commit({ launchAtStartup: enabled === true });
      a.showPeek(startupPeek(enabled === true));
    });
  }

  private makeActions(): NotchActions {
    return {
      update: (edit) => {
        const change = typeof edit === "function" ? edit(this.state.doc) : edit;
        const { theme, widgets, ...fields } = change;
        if (theme && "notch_position" in theme && theme.notch_position) {
          this.call("set_notch_position", { align: theme.notch_position as "left" | "center" | "right" });
        }
        let doc = { ...this.state.doc, ...fields };
        if (theme) doc = withThemePatch(doc, theme);
        if (widgets) doc = { ...doc, widgets: { ...(isRecord(doc.widgets) ? doc.widgets : defaultWidgets()), ...widgets } };
        this.commit({ doc });
        // Before the native document arrives, saving would overwrite it with the page defaults.
        if (this.documentLoaded) this.call("save_persisted_state", { next: doc });
      },
      showPeek: (request) => {
        const now = Date.now();
        const peek = makePeek(request, now);
        clearTimeout(this.peekTimer);
        this.peekTimer = setTimeout(() => this.commit({ peek: clearPeek(this.state.peek, peek.id) }), peek.durationMs);
        this.commit({ peek: showPeek(peek, now) });
        return peek.id;
      },
      clearPeek: (id) => {
        const next = clearPeek(this.state.peek, id);
        if (next === this.state.peek) return;
        clearTimeout(this.peekTimer);
        this.commit({ peek: next });
      },
      switchTab: (id, direction) => {
        const from = this.state.activeTab;
        if (id === from) return;
        this.commit({ activeTab: id, slideDirection: direction ?? slideDirection(this.tabOrder(), from, id) });
      },
      setSystemPane: (systemPane) => this.commit({ systemPane }),
      openPanel: () => this.openClose({ type: "click" }),
      closePanel: () => this.openClose({ type: "force-close" }),
      setPinned: (pinned) => {
        this.openClose({ type: "set-pinned", pinned });
        this.call("set_pinned_open", { pinned });
      },
      setInputFocus: (focused) => {
        this.openClose({ type: "input-focus", focused });
        this.call("set_input_focus", { focused });
      },
      setGamingMode: (enabled) => {
        if (enabled) this.oc = reduceOpenClose(this.oc, { type: "force-close" }, Date.now(), "hover");
        this.commit({ gamingMode: enabled });
        this.call("set_gaming_mode", { enabled });
      },
      setGuideOpen: (guideOpen) => this.commit({ guideOpen }),
      acceptEula: () => {
        if (this.state.doc.has_accepted_eula) return;
        this.actions.update({ has_accepted_eula: true });
        this.commit({ guideOpen: true });
      },
      dismissGuide: (thenTab) => {
        this.commit({ guideOpen: false });
        this.actions.update({ has_seen_guide: true });
        if (thenTab) this.actions.switchTab(thenTab);
      },
      setLaunchAtStartup: (launchAtStartup) => this.commit({ launchAtStartup }),
      setFocusTimer: (focusTimer) => this.commit({ focusTimer }),
      setUpdate: (update) => this.commit({ update }),
      setTelemetry: (telemetry) => this.commit({ telemetry }),
      setClipboard: (clipboard) => this.commit({ clipboard }),
      setNotifications: (notifications) => this.commit({ notifications }),
      setUnread: (unread) => this.commit({ unread }),
      setLyricsFloating: (lyricsFloating) => this.commit({ lyricsFloating }),
      setDragOver: (over) => this.openClose({ type: "drag-over", over }),
    };
  }
}
