// The content of the pill while it shows a peek.

import { BatteryCharging, Download, X, Zap } from "lucide-preact";
import { isAlertPeek, peekBadgeLetters, peekCaption, type Peek } from "../peeks";

export interface PeekViewProps {
  peek: Peek;
  /** When the peek appeared, on the performance clock: the drain bar starts from there. */
  elapsedMs: number;
  updateAvailable: boolean;
  onActivate(): void;
  onDismiss(): void;
  onUpdateNow(): void;
}

function PeekIcon({ peek }: { peek: Peek }) {
  if (peek.kind === "winnotif") {
    return <span class="zivo-peek-icon zivo-peek-letters">{peekBadgeLetters(peek.appName)}</span>;
  }
  const Icon = peek.kind === "update" ? Download : peek.kind === "power" ? BatteryCharging : Zap;
  return (
    <span class="zivo-peek-icon">
      <Icon size={14} strokeWidth={2.2} aria-hidden="true" />
    </span>
  );
}

export function PeekView({ peek, elapsedMs, updateAvailable, onActivate, onDismiss, onUpdateNow }: PeekViewProps) {
  const alert = isAlertPeek(peek.kind);
  const caption = peekCaption(peek);
  const stop = (fn: () => void) => (e: Event) => {
    e.stopPropagation();
    fn();
  };
  return (
    <div
      class={`zivo-peek${alert ? " zivo-peek-alert" : ""}`}
      data-testid="peek"
      data-kind={peek.kind}
      role={alert ? "button" : "status"}
      tabIndex={alert ? 0 : undefined}
      aria-label={alert ? `${peek.title}. ${peek.subtitle}` : undefined}
      onClick={alert ? onActivate : undefined}
      onKeyDown={alert ? (e) => (e.key === "Enter" || e.key === " ") && (e.preventDefault(), onActivate()) : undefined}
    >
      <PeekIcon peek={peek} />
      <div class="zivo-peek-text">
        {caption && (
          <div class="zivo-peek-caption">
            {/* The sender in the accent colour, then what kind of alert it is. */}
            <span class="zivo-peek-source">{caption.slice(0, caption.lastIndexOf(" · "))}</span>
            {caption.slice(caption.lastIndexOf(" · "))}
          </div>
        )}
        <div class="zivo-peek-title">{peek.title}</div>
        <div class="zivo-peek-subtitle">{peek.subtitle}</div>
      </div>
      {alert ? (
        <div class="zivo-peek-actions">
          {peek.kind === "update" && updateAvailable && (
            <button type="button" class="zivo-peek-primary" onClick={stop(onUpdateNow)}>
              Update Now
            </button>
          )}
          <button type="button" class="zivo-peek-dismiss" aria-label={peek.kind === "winnotif" ? "Dismiss notification" : "Dismiss"} onClick={stop(onDismiss)}>
            <X size={13} aria-hidden="true" />
          </button>
        </div>
      ) : (
        peek.value && <span class="zivo-peek-badge">{peek.value}</span>
      )}
      {alert && (
        <span
          class="zivo-peek-drain"
          style={{ animationDuration: `${peek.durationMs}ms`, animationDelay: `${-elapsedMs}ms` }}
        />
      )}
    </div>
  );
}
