// The state document as the native half stores it in state.json. Field names are the JSON keys,
// so a grep finds the same name on both sides. Integers are plain numbers here; the native reader
// rejects negative, fractional or out-of-range values.

export interface TodoItem {
  id: string;
  text: string;
  done: boolean;
  /** Milliseconds since 1970; 0 when the file had none. */
  created_at: number;
}

export interface WaterDay {
  date: string;
  label: string;
  ml: number;
}

export interface ShelfFile {
  id: string;
  path: string;
  name: string;
  ext: string;
  size_bytes: number;
  is_dir: boolean;
  preview_data_url: string | null;
}

export type NotchPosition = "left" | "center" | "right";

export interface ZivoThemeConfig {
  accent_color: string;
  accent_secondary: string | null;
  accent_gradient: boolean;
  eye_color: string;
  /** "visor", "custom_idle" and the other idle styles. */
  eye_style: string;
  custom_idle_file: string | null;
  custom_idle_name: string | null;
  /** "blend", "normal", "animated" or "custom". */
  bg_mode: string;
  normal_bg: string;
  /** "aurora", "breathe", "dotgrid" or "shimmer". */
  animated_bg: string;
  /** Percent, 0..255 on the wire. */
  bg_opacity: number;
  /** "left", "center" or "right". */
  notch_position: string;
  /** "hover" or "click". */
  open_trigger: string;
  auto_hide_maximized: boolean;
  custom_bg_file: string | null;
  custom_bg_name: string | null;
  /** "image" or "video". */
  custom_bg_kind: string;
  custom_bg_dim: number;
  custom_bg_blur: number;
  custom_bg_motion: boolean;
  custom_bg_idle_sync: boolean;
  custom_bg_live_video: boolean;
  font_family: string;
  /** "sm", "md" or "lg". */
  font_scale: string;
  /** "snappy", "bouncy", "silky" or "reduced". */
  anim_style: string;
  capture_windows_notifs: boolean;
  suppress_windows_toast_popup: boolean;
  notif_scope: string;
  show_pill_lyrics: boolean;
  pause_on_call: boolean;
}

export interface ZivoUpdaterConfig {
  feed_url: string;
  auto_check: boolean;
}

export interface WidgetIconConfig {
  /** "lucide", "emoji" or "image". */
  kind: string;
  value: string;
}

export interface DockWidgetItem {
  id: string;
  enabled: boolean;
  custom_label: string | null;
  icon: WidgetIconConfig | null;
}

export interface AppShortcut {
  id: string;
  name: string;
  target: string;
  /** "app", "folder" or "url". */
  kind: string;
  icon: WidgetIconConfig | null;
}

export interface CalendarEvent {
  id: string;
  title: string;
  /** "HH:MM" or "All day". */
  time_hm: string;
  /** "YYYY-MM-DD"; empty means today for local reminders. */
  date_iso: string;
  done: boolean;
}

export interface WidgetPreferences {
  /** "calendar", "weather" or "system". */
  home_right_widget: string;
  dock_items: DockWidgetItem[];
  shortcuts: AppShortcut[];
  quick_note: string;
  weather_city: string;
  /** "C" or "F". */
  weather_unit: string;
  calendar_events: CalendarEvent[];
  calendar_url: string;
  calendar_ics_url: string;
}

export interface TaskbarConfig {
  enabled: boolean;
  start_with_zivo_taskbar: boolean;
  gaming_mode: boolean;
  hide_native_taskbar: boolean;
  auto_hide_maximized: boolean;
  /** "left", "center" or "right"; anything else centres. */
  position: string;
  /** "sync", "glass" or "obsidian". */
  style_mode: string;
  /** "active_hover", "always" or "never". */
  show_labels: string;
  show_running_apps: boolean;
  show_system_pod: boolean;
}

export interface ZivoPersistedState {
  todos: TodoItem[];
  water_goal_ml: number;
  water_reminder_enabled: boolean;
  water_history: WaterDay[];
  shelf_files: ShelfFile[];
  focus_minutes: number;
  break_minutes: number;
  completed_focus_sessions: number;
  focus_sound_enabled: boolean;
  quiet_mode: boolean;
  has_accepted_eula: boolean;
  has_seen_guide: boolean;
  theme: ZivoThemeConfig;
  updater: ZivoUpdaterConfig;
  widgets: WidgetPreferences;
  taskbar: TaskbarConfig;
}
