// The page's own copy of the document defaults: used before the native document arrives and
// when the page runs in a plain browser. Every function returns a fresh object so that callers
// may edit the result freely.

import type { AudioState, MediaSnapshot } from "../bridge/records";
import type {
  AppShortcut,
  DockWidgetItem,
  TaskbarConfig,
  WidgetPreferences,
  ZivoPersistedState,
  ZivoThemeConfig,
  ZivoUpdaterConfig,
} from "../state/types";

export const kDefaultFeedUrl = "https://updates.zivo.app/latest.json";

export function defaultTheme(): ZivoThemeConfig {
  return {
    accent_color: "#22C55E",
    accent_secondary: "#06B6D4",
    accent_gradient: false,
    eye_color: "#38BDF8",
    eye_style: "visor",
    custom_idle_file: null,
    custom_idle_name: null,
    bg_mode: "blend",
    normal_bg: "obsidian",
    animated_bg: "aurora",
    bg_opacity: 96,
    notch_position: "center",
    open_trigger: "hover",
    auto_hide_maximized: true,
    custom_bg_file: null,
    custom_bg_name: null,
    custom_bg_kind: "image",
    custom_bg_dim: 58,
    custom_bg_blur: 0,
    custom_bg_motion: true,
    custom_bg_idle_sync: true,
    custom_bg_live_video: false,
    font_family: "system",
    font_scale: "md",
    anim_style: "snappy",
    capture_windows_notifs: true,
    suppress_windows_toast_popup: true,
    notif_scope: "all",
    show_pill_lyrics: true,
    pause_on_call: true,
  };
}

export function defaultUpdater(): ZivoUpdaterConfig {
  return { feed_url: kDefaultFeedUrl, auto_check: true };
}

/** The catalogue ids in their default dock order with their default enabled flags. */
const kDefaultDock: ReadonlyArray<readonly [string, boolean]> = [
  ["media", true],
  ["focus", true],
  ["shortcuts", true],
  ["notes", true],
  ["weather", true],
  ["taskbar", true],
  ["calendar", false],
  ["shelf", false],
  ["tasks", false],
  ["water", false],
  ["clip", false],
  ["notifs", false],
  ["style", true],
  ["system", true],
];

export function defaultDockItems(): DockWidgetItem[] {
  return kDefaultDock.map(([id, enabled]) => ({ id, enabled, custom_label: null, icon: null }));
}

function shortcut(id: string, name: string, target: string, kind: string, icon: string): AppShortcut {
  return { id, name, target, kind, icon: { kind: "lucide", value: icon } };
}

export function defaultWidgets(): WidgetPreferences {
  return {
    home_right_widget: "calendar",
    dock_items: defaultDockItems(),
    shortcuts: [
      shortcut("sc-spotify", "Spotify", "spotify:", "app", "music"),
      shortcut("sc-youtube", "YouTube", "https://www.youtube.com/", "url", "radio"),
      shortcut("sc-github", "GitHub", "https://github.com/", "url", "terminal"),
      shortcut("sc-explorer", "Files", "explorer.exe", "app", "folder"),
    ],
    quick_note: "",
    weather_city: "Manila",
    weather_unit: "C",
    calendar_events: [{ id: "ev-welcome", title: "Deep work sprint", time_hm: "14:00", date_iso: "", done: false }],
    calendar_url: "",
    calendar_ics_url: "",
  };
}

export function defaultTaskbar(): TaskbarConfig {
  return {
    enabled: false,
    start_with_zivo_taskbar: false,
    gaming_mode: false,
    hide_native_taskbar: true,
    auto_hide_maximized: true,
    position: "center",
    style_mode: "sync",
    show_labels: "active_hover",
    show_running_apps: true,
    show_system_pod: true,
  };
}

/**
 * What the page shows before the real document arrives: the stored defaults, but without the
 * sample tasks and with an empty week of water, so nothing looks like user data.
 */
export function pageDefaults(): ZivoPersistedState {
  return {
    todos: [],
    water_goal_ml: 2000,
    water_reminder_enabled: true,
    water_history: [{ date: "today", label: "Today", ml: 0 }],
    shelf_files: [],
    focus_minutes: 25,
    break_minutes: 5,
    completed_focus_sessions: 0,
    focus_sound_enabled: true,
    quiet_mode: false,
    has_accepted_eula: false,
    has_seen_guide: false,
    theme: defaultTheme(),
    updater: defaultUpdater(),
    widgets: defaultWidgets(),
    taskbar: defaultTaskbar(),
  };
}

export function defaultMediaSnapshot(): MediaSnapshot {
  return {
    has_session: false,
    title: "",
    artist: "",
    album: "",
    source_app: "",
    is_playing: false,
    position_secs: 0,
    duration_secs: 0,
    thumbnail_data_url: null,
    available_sessions: [],
    locked_source: null,
  };
}

export function defaultAudioState(): AudioState {
  return { master_volume: 0.5, master_muted: false, output_peak: 0, mic_muted: false, mic_in_use: false };
}

type Incoming = Partial<Omit<ZivoPersistedState, "theme" | "taskbar">> & {
  theme?: Partial<ZivoThemeConfig> | null;
  taskbar?: Partial<TaskbarConfig> | null;
};

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** Taskbar defaults with the given record laid over them; anything that is not a record gives the defaults. */
export function taskbarFrom(received: unknown): TaskbarConfig {
  return { ...defaultTaskbar(), ...(isRecord(received) ? (received as Partial<TaskbarConfig>) : {}) };
}

export function themeFrom(received: unknown): ZivoThemeConfig {
  return { ...defaultTheme(), ...(isRecord(received) ? (received as Partial<ZivoThemeConfig>) : {}) };
}

/**
 * Lays a document from the native side over `base`. Theme and taskbar are rebuilt from their
 * defaults rather than merged with `base`, so a record the sender left out resets instead of
 * keeping stale local values.
 */
export function overlayDocument(base: ZivoPersistedState, received: unknown): ZivoPersistedState {
  const next: Incoming = isRecord(received) ? (received as Incoming) : {};
  return { ...base, ...next, theme: themeFrom(next.theme), taskbar: taskbarFrom(next.taskbar) } as ZivoPersistedState;
}

/** The document the page works on after the first successful load. */
export function loadedDocument(received: unknown): ZivoPersistedState {
  const doc = overlayDocument(pageDefaults(), received);
  const updater = isRecord(doc.updater) ? doc.updater : defaultUpdater();
  const feed = typeof updater.feed_url === "string" ? updater.feed_url.trim() : "";
  return { ...doc, updater: { ...updater, feed_url: feed === "" ? kDefaultFeedUrl : updater.feed_url } };
}

/** A taskbar change announced by the native side replaces the whole record. */
export function withTaskbarConfig(doc: ZivoPersistedState, payload: unknown): ZivoPersistedState {
  return { ...doc, taskbar: taskbarFrom(payload) };
}

export interface StartPeek {
  kind: "focus";
  title: string;
  subtitle: string;
  value: string;
  durationMs: number;
}

export interface StartPlan {
  openGuide: boolean;
  peek: StartPeek;
}

/** What the page shows right after the document loads: the licence reminder or the guide hint. */
export function startPlan(doc: Pick<ZivoPersistedState, "has_accepted_eula" | "has_seen_guide">): StartPlan | null {
  if (!doc.has_accepted_eula) {
    return {
      openGuide: !doc.has_seen_guide,
      peek: {
        kind: "focus",
        title: "Privacy Notice & Terms",
        subtitle: "Hover top pill to review Privacy Policy & EULA before using Zivo",
        value: "TERMS",
        durationMs: 6000,
      },
    };
  }
  if (!doc.has_seen_guide) {
    return {
      openGuide: true,
      peek: {
        kind: "focus",
        title: "Zivo Ready — Hover Here",
        subtitle: "Hover this top pill to view quick-start instructions",
        value: "GUIDE",
        durationMs: 5200,
      },
    };
  }
  return null;
}

/** A theme edit lays the changed fields over the current theme, or over the defaults when it has none. */
export function withThemePatch(doc: ZivoPersistedState, patch: Partial<ZivoThemeConfig>): ZivoPersistedState {
  const current = isRecord(doc.theme) ? doc.theme : defaultTheme();
  return { ...doc, theme: { ...current, ...patch } };
}

/** The auto-hide hotkey flips the flag; a theme without it counts as having it on. */
export function withAutoHideToggled(doc: ZivoPersistedState): ZivoPersistedState {
  const on = (doc.theme as Partial<ZivoThemeConfig> | undefined)?.auto_hide_maximized !== false;
  return withThemePatch(doc, { auto_hide_maximized: !on });
}
