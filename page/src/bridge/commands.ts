// Every command of the native half, with the arguments the page sends (lower camel case keys)
// and the JSON it resolves with. Call sites name a command only through this table, so a typo or
// a wrong argument is a compile error.

import type { NotchPosition } from "../state/types";
import type {
  AudioOutputDevice,
  AudioState,
  CalendarEvent,
  ClipboardEntry,
  ConnectivityStatus,
  HitBox,
  InstalledApp,
  LyricsResult,
  MediaAction,
  MediaSnapshot,
  PickedAppResult,
  PowerAction,
  RunningWindowInfo,
  SavedMediaResult,
  ShelfFile,
  SystemTelemetry,
  TaskbarConfig,
  UpdateCheckResult,
  WeatherSnapshot,
  WinNotification,
  ZivoPersistedState,
} from "./records";

/** A command that takes no arguments; it is sent with `{}`. */
export type NoArgs = Record<string, never>;

interface Command<A, R> {
  args: A;
  result: R;
}

export interface CommandTable {
  get_persisted_state: Command<NoArgs, ZivoPersistedState>;
  save_persisted_state: Command<{ next: ZivoPersistedState }, null>;
  update_hit_box: Command<{ hitBox: HitBox }, null>;
  set_notch_position: Command<{ align: NotchPosition }, null>;
  set_input_focus: Command<{ focused: boolean }, null>;
  set_pinned_open: Command<{ pinned: boolean }, null>;
  set_gaming_mode: Command<{ enabled: boolean }, null>;
  update_taskbar_hit_box: Command<{ hitBox: HitBox }, null>;
  set_taskbar_input_focus: Command<{ focused: boolean }, null>;
  set_taskbar_expanded_canvas: Command<{ expanded: boolean }, null>;
  get_eco_sleep: Command<NoArgs, boolean>;
  set_eco_sleep: Command<{ enabled: boolean }, boolean>;
  /** Number of processes trimmed. */
  trim_ram: Command<NoArgs, number>;
  get_launch_at_startup: Command<NoArgs, boolean>;
  set_launch_at_startup: Command<{ enabled: boolean }, boolean>;
  /** The process ends; the call never settles. */
  quit_zivo: Command<NoArgs, never>;
  get_app_version: Command<NoArgs, string>;
  open_external_url: Command<{ url: string }, null>;
  get_media_snapshot: Command<NoArgs, MediaSnapshot>;
  control_media: Command<{ action: MediaAction; seekSecs: number | null }, null>;
  set_preferred_media_source: Command<{ sourceApp: string | null }, MediaSnapshot>;
  get_synced_lyrics: Command<{ title: string; artist: string; durationSecs: number }, LyricsResult>;
  get_audio_state: Command<NoArgs, AudioState>;
  /** `level` is 0..1. */
  set_volume: Command<{ level: number }, null>;
  /** True when now muted. */
  toggle_mic_mute: Command<NoArgs, boolean>;
  get_audio_output_devices: Command<NoArgs, AudioOutputDevice[]>;
  set_audio_output_device: Command<{ deviceId: string }, null>;
  /** Screen pixels, or null to use the default spot. */
  detach_floating_lyrics: Command<{ x: number | null; y: number | null }, null>;
  dock_floating_lyrics: Command<NoArgs, null>;
  start_floating_lyrics_drag: Command<NoArgs, null>;
  start_floating_lyrics_resize: Command<NoArgs, null>;
  set_floating_lyrics_size: Command<{ width: number; height: number }, null>;
  /** True when the card docked. */
  check_floating_lyrics_snap_dock: Command<NoArgs, boolean>;
  pick_custom_media: Command<{ purpose: "bg" | "idle" }, SavedMediaResult | null>;
  clear_custom_bg: Command<NoArgs, null>;
  /** Path of the staged copy, or null when the dialog was cancelled. */
  pick_widget_icon: Command<{ slotId: string }, string | null>;
  get_open_windows: Command<NoArgs, RunningWindowInfo[]>;
  update_taskbar_config: Command<{ config: TaskbarConfig }, TaskbarConfig>;
  restore_windows_taskbar: Command<NoArgs, null>;
  focus_or_toggle_window: Command<{ hwnd: number }, null>;
  close_window: Command<{ hwnd: number }, null>;
  pick_shortcut_app: Command<NoArgs, PickedAppResult | null>;
  launch_shortcut: Command<{ target: string }, null>;
  get_installed_apps: Command<NoArgs, InstalledApp[]>;
  /** Maps each target to an icon data URL. */
  get_shortcut_icons: Command<{ targets: string[] }, Record<string, string>>;
  get_system_telemetry: Command<NoArgs, SystemTelemetry>;
  kill_process_by_pid: Command<{ pid: number }, null>;
  get_connectivity_status: Command<NoArgs, ConnectivityStatus>;
  show_desktop_toggle: Command<NoArgs, null>;
  system_power_action: Command<{ action: PowerAction }, null>;
  open_system_settings_uri: Command<{ uri: string }, null>;
  open_windows_quick_settings: Command<NoArgs, null>;
  get_notifications: Command<NoArgs, WinNotification[]>;
  clear_notifications: Command<NoArgs, null>;
  trigger_demo_notification: Command<NoArgs, WinNotification>;
  get_clipboard_history: Command<NoArgs, ClipboardEntry[]>;
  copy_clipboard_text: Command<{ text: string }, null>;
  clear_clipboard_history: Command<NoArgs, null>;
  /** The whole shelf after adding. */
  add_shelf_paths: Command<{ paths: string[] }, ShelfFile[]>;
  copy_shelf_files: Command<{ paths: string[] }, null>;
  reveal_shelf_file: Command<{ path: string }, null>;
  open_shelf_file: Command<{ path: string }, null>;
  get_weather: Command<{ city: string; unit: string }, WeatherSnapshot>;
  fetch_ics_calendar: Command<{ url: string }, CalendarEvent[]>;
  check_for_updates: Command<{ feedUrl: string }, UpdateCheckResult>;
  install_update: Command<{ downloadUrl: string; sha256: string | null }, null>;
}

export type CommandName = keyof CommandTable;
export type CommandArgs<C extends CommandName> = CommandTable[C]["args"];
export type CommandResult<C extends CommandName> = CommandTable[C]["result"];

/** Lets `invoke` leave out the arguments exactly for the commands that take none. */
export type CommandArgsParam<C extends CommandName> =
  NoArgs extends CommandArgs<C> ? [args?: CommandArgs<C>] : [args: CommandArgs<C>];
