// Every event on the bus with its payload. Native pushes and page-to-page messages share the
// table; subscribers name an event only through it.

import type {
  AppContextEvent,
  AudioState,
  ClipboardEntry,
  ConnectivityStatus,
  LyricsSyncPayload,
  MediaSnapshot,
  PowerStatus,
  RunningWindowInfo,
  ShelfFile,
  SpectrumBands,
  TaskbarConfig,
  UpdateCheckResult,
  UpdateProgress,
  WinNotification,
  ZivoPersistedState,
} from "./records";

export interface EventTable {
  "zivo://app-context": AppContextEvent;
  "zivo://audio": AudioState;
  "zivo://click": true;
  /** The entry just captured. */
  "zivo://clipboard-toast": ClipboardEntry;
  /** The whole history, newest first. */
  "zivo://clipboard-update": ClipboardEntry[];
  "zivo://connectivity": ConnectivityStatus;
  "zivo://drag-over": boolean;
  "zivo://fullscreen": boolean;
  "zivo://gaming-mode": boolean;
  "zivo://hover": boolean;
  /** True after a detach, false after a dock or snap. */
  "zivo://lyrics-floating": boolean;
  /** Seconds, sent by the floating lyrics card. */
  "zivo://lyrics-offset-delta": number;
  "zivo://lyrics-sync": LyricsSyncPayload;
  "zivo://maximized": boolean;
  "zivo://media": MediaSnapshot;
  "zivo://open-updater": true;
  "zivo://open-windows": RunningWindowInfo[];
  "zivo://power-toast": PowerStatus;
  /** The whole shelf after a drop. */
  "zivo://shelf-updated": ShelfFile[];
  "zivo://spectrum": SpectrumBands;
  "zivo://startup-changed": boolean;
  "zivo://state-sync": ZivoPersistedState;
  "zivo://taskbar-config": TaskbarConfig;
  "zivo://taskbar-drag-over": boolean;
  "zivo://taskbar-hover": boolean;
  "zivo://toggle-autohide": true;
  "zivo://update-available": UpdateCheckResult;
  "zivo://update-progress": UpdateProgress;
  "zivo://win-notif": WinNotification;
  "zivo://win-notif-list": WinNotification[];
}

export type EventName = keyof EventTable;
export type EventPayload<E extends EventName> = EventTable[E];
