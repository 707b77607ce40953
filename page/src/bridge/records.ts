// Records that travel as command results and event payloads (the state document's records live
// in ../state/types). Field names are the JSON keys of the native side.

import type { CalendarEvent, ShelfFile, TaskbarConfig, ZivoPersistedState } from "../state/types";

export type { CalendarEvent, ShelfFile, TaskbarConfig, ZivoPersistedState };

/** Logical pixels relative to the window's top-left corner. */
export interface HitBox {
  x: number;
  y: number;
  width: number;
  height: number;
  /** 12 when left out. */
  radius?: number;
}

export interface AppContextEvent {
  /** "desktop", "browser", "game" or "office". */
  mode: string;
  app_name: string;
}

export interface MediaSessionSummary {
  source_app: string;
  label: string;
  title: string;
  is_playing: boolean;
}

export interface MediaSnapshot {
  has_session: boolean;
  title: string;
  artist: string;
  album: string;
  source_app: string;
  is_playing: boolean;
  position_secs: number;
  duration_secs: number;
  thumbnail_data_url: string | null;
  available_sessions: MediaSessionSummary[];
  locked_source: string | null;
}

export type MediaAction = "toggle" | "next" | "prev" | "pause" | "play" | "seek";

export interface LyricLine {
  time_secs: number;
  text: string;
}

export interface LyricsResult {
  track_key: string;
  synced: boolean;
  lines: LyricLine[];
}

/** What the notch page sends the floating lyrics card. */
export interface LyricsSyncPayload {
  title: string;
  artist: string;
  is_playing: boolean;
  position_secs: number;
  duration_secs: number;
  synced: boolean;
  lines: LyricLine[];
  sync_offset: number;
  primary_rgb: string | null;
  secondary_rgb: string | null;
  accent_color: string;
  thumbnail_data_url: string | null;
}

export interface AudioState {
  master_volume: number;
  master_muted: boolean;
  output_peak: number;
  mic_muted: boolean;
  mic_in_use: boolean;
}

export interface AudioOutputDevice {
  id: string;
  name: string;
  is_default: boolean;
}

/** Six band levels, each 0..1. */
export type SpectrumBands = number[];

export interface SavedMediaResult {
  file: string;
  name: string;
  /** "image" or "video". */
  kind: string;
}

export interface RunningWindowInfo {
  hwnd: number;
  pid: number;
  title: string;
  exe_name: string;
  exe_path: string;
  icon_data_url: string | null;
  is_foreground: boolean;
  is_minimized: boolean;
}

export interface InstalledApp {
  name: string;
  target: string;
  category: string;
  icon_data_url: string | null;
}

export interface PickedAppResult {
  name: string;
  path: string;
}

export interface PowerStatus {
  charging: boolean;
  battery_percent: number;
  has_battery: boolean;
}

export interface ListeningPort {
  port: number;
  pid: number;
  process_name: string;
  memory_mb: number;
}

export interface SystemTelemetry {
  cpu_percent: number;
  ram_used_gb: number;
  ram_total_gb: number;
  zivo_ram_mb: number;
  power: PowerStatus;
  listening_ports: ListeningPort[];
}

export interface ConnectivityStatus {
  wifi_available: boolean;
  wifi_enabled: boolean;
  wifi_connected: boolean;
  wifi_ssid: string;
  wifi_signal: number;
  bluetooth_enabled: boolean;
  bluetooth_devices: string[];
  power: PowerStatus;
}

export type PowerAction = "sleep" | "restart" | "shutdown";

export interface WinNotification {
  id: number;
  app_name: string;
  title: string;
  body: string;
  timestamp: number;
}

export interface ClipboardEntry {
  id: string;
  content: string;
  preview: string;
  is_secret: boolean;
  char_count: number;
  timestamp: number;
}

export interface WeatherHour {
  hour_label: string;
  temp: number;
  icon: string;
}

export interface WeatherSnapshot {
  city: string;
  country: string;
  unit: string;
  temp: number;
  feels_like: number;
  humidity: number;
  condition: string;
  icon: string;
  hourly: WeatherHour[];
}

export interface UpdateCheckResult {
  current_version: string;
  latest_version: string;
  update_available: boolean;
  notes: string;
  download_url: string | null;
  sha256: string | null;
}

export interface UpdateProgress {
  /** "downloading", "verifying" or "installing". */
  stage: string;
  percent: number;
}
