// The notifications tab: the switches for routing toasts to Zivo and hiding the system's banner,
// the scope filter and Clear History on the left; the recent alerts that pass the scope on the
// right.

import { Bell, BellOff, EyeOff, Trash2 } from "lucide-preact";
import { useEffect, useState } from "preact/hooks";
import { visibleInterval } from "../../../common/pageVisibility";
import type { WinNotification } from "../../../bridge/records";
import type { ZivoThemeConfig } from "../../../state/types";
import type { TabViewProps } from "../../panel/tabs/registry";
import { peekBadgeLetters } from "../../peeks";
import { useNotch } from "../../store";
import { clearNotifications } from "./notifEvents";
import { capturedLabel, emptyMessage, entryKey, kNotifScopes, notificationsInScope, relativeTime, scopeOf } from "./notifsList";
import "./notifs.css";

type NotifTheme = Partial<Pick<ZivoThemeConfig, "capture_windows_notifs" | "suppress_windows_toast_popup" | "notif_scope">>;

export interface NotifsPanelProps {
  notifications: readonly WinNotification[];
  theme: NotifTheme | undefined;
  onThemeUpdate(patch: NotifTheme): void;
  onClearAll(): void;
  /** Milliseconds since the epoch; the list's ages are taken from it. */
  now?: number;
}

function Toggle({ label, on, icon, onFlip }: { label: string; on: boolean; icon: preact.ComponentChild; onFlip(): void }) {
  return (
    <button type="button" class={`zv-notifs-toggle${on ? " on" : ""}`} aria-pressed={on} onClick={onFlip}>
      <span class="zv-notifs-toggle-icon" aria-hidden="true">
        {icon}
      </span>
      <span class="zv-notifs-toggle-label">{label}</span>
      <span class="zv-notifs-toggle-state">{on ? "ON" : "OFF"}</span>
    </button>
  );
}

export function NotifsPanel({ notifications, theme, onThemeUpdate, onClearAll, now = Date.now() }: NotifsPanelProps) {
  const capture = theme?.capture_windows_notifs !== false;
  const suppress = theme?.suppress_windows_toast_popup !== false;
  const scope = scopeOf(theme?.notif_scope);
  const shown = notificationsInScope(notifications, scope);
  const empty = emptyMessage(scope);
  return (
    <section class="zv-notifs" aria-label="Notifications">
      <div class="zv-notifs-settings">
        <header class="zv-notifs-title">
          <Bell size={15} class="zv-notifs-accent" aria-hidden="true" />
          <h3>Windows Notifs in Zivo</h3>
        </header>
        <p class="zv-notifs-intro">
          Captures Windows 10/11 notifications and animates them at the top notch instead of the bottom-right corner.
        </p>
        <Toggle
          label="Route Toasts to Zivo"
          on={capture}
          icon={capture ? <Bell size={13} /> : <BellOff size={13} />}
          onFlip={() => onThemeUpdate({ capture_windows_notifs: !capture })}
        />
        <Toggle
          label="Hide Bottom-Right Banner"
          on={suppress}
          icon={<EyeOff size={13} />}
          onFlip={() => onThemeUpdate({ suppress_windows_toast_popup: !suppress })}
        />
        <div class="zv-notifs-scope" role="group" aria-labelledby="zv-notifs-scope-title">
          <div id="zv-notifs-scope-title" class="zv-notifs-scope-title">
            Scope Alerts
          </div>
          <div class="zv-notifs-scope-row">
            {kNotifScopes.map((s) => (
              <button
                key={s.id}
                type="button"
                class={scope === s.id ? "on" : ""}
                aria-pressed={scope === s.id}
                onClick={() => onThemeUpdate({ notif_scope: s.id })}
              >
                {s.label}
              </button>
            ))}
          </div>
        </div>
        {notifications.length > 0 && (
          <button type="button" class="zv-notifs-clear" title="Clear notification history" onClick={onClearAll}>
            <Trash2 size={13} aria-hidden="true" />
            Clear History
          </button>
        )}
      </div>
      <div class="zv-notifs-list">
        <header class="zv-notifs-list-head">
          <h3>Recent Alerts</h3>
          <span data-testid="notifs-count">{capturedLabel(shown.length)}</span>
        </header>
        {shown.length === 0 ? (
          <div class="zv-notifs-empty" data-testid="notifs-empty">
            <div class="zv-notifs-empty-title">{empty.title}</div>
            <div class="zv-notifs-empty-hint">{empty.hint}</div>
          </div>
        ) : (
          <ul class="zv-notifs-entries">
            {shown.map((n) => (
              <li key={entryKey(n)} class="zv-notifs-entry" data-testid="notif-entry">
                <span class="zv-notifs-badge" aria-hidden="true">
                  {peekBadgeLetters(n.app_name)}
                </span>
                <div class="zv-notifs-entry-text">
                  <div class="zv-notifs-entry-head">
                    <span class="zv-notifs-app">{n.app_name}</span>
                    <span class="zv-notifs-age">{relativeTime(n.timestamp, now)}</span>
                  </div>
                  <div class="zv-notifs-entry-title">{n.title}</div>
                  {n.body !== "" && <div class="zv-notifs-entry-body">{n.body}</div>}
                </div>
              </li>
            ))}
          </ul>
        )}
      </div>
    </section>
  );
}

/** Refreshes the ages once a minute while the tab is shown. */
function useMinuteClock(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    return visibleInterval(() => setNow(Date.now()), 30_000);
  }, []);
  return now;
}

export function NotifsTab(_props: TabViewProps) {
  const { state, actions } = useNotch();
  const now = useMinuteClock();
  return (
    <NotifsPanel
      notifications={state.notifications}
      theme={state.doc.theme}
      now={now}
      onThemeUpdate={(patch) => actions.update({ theme: patch })}
      onClearAll={() => clearNotifications(state.insideShell, actions)}
    />
  );
}
