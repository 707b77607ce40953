// The System tab's Updates pane: the auto-check switch, the feed address, Check Now, and one box
// with the install progress, the last error or the last check's result.

import { CheckCircle2, Download, RefreshCw } from "lucide-preact";
import { useState } from "preact/hooks";
import { kDefaultFeedUrl } from "../../pageDefaults";
import { useSmallStore } from "../../smallStore";
import { useNotch } from "../../store";
import { checkForUpdates, installUpdate, updaterStore, updatesBody } from "./updates";
import "./updates.css";

export function UpdatesPane() {
  const { state, actions } = useNotch();
  const status = useSmallStore(updaterStore);
  const [showSource, setShowSource] = useState(false);
  const updater = state.doc.updater ?? { feed_url: kDefaultFeedUrl, auto_check: true };
  const body = updatesBody(state.updateProgress, status.error, state.update);

  return (
    <div class="zv-updates" aria-label="Updates">
      <div class="zv-updates-bar">
        <button type="button" class="zv-updates-auto" aria-pressed={updater.auto_check}
          onClick={() => actions.update({ updater: { ...updater, auto_check: !updater.auto_check } })}>
          Auto-check: <strong>{updater.auto_check ? "ON" : "OFF"}</strong>
        </button>
        <button type="button" onClick={() => setShowSource(!showSource)}>{showSource ? "Hide URL" : "Source"}</button>
        <button type="button" class="primary" disabled={status.checking} onClick={() => void checkForUpdates()}>
          {status.checking ? (
            <>
              <RefreshCw size={11} class="zv-spin" aria-hidden="true" /> Checking…
            </>
          ) : (
            "Check Now"
          )}
        </button>
      </div>
      {showSource && (
        <input
          type="url"
          class="zv-updates-feed"
          aria-label="Update feed address"
          value={updater.feed_url}
          placeholder={kDefaultFeedUrl}
          onInput={(e) => actions.update({ updater: { ...updater, feed_url: (e.currentTarget as HTMLInputElement).value } })}
          onFocus={() => actions.setInputFocus(true)}
          onBlur={() => actions.setInputFocus(false)}
        />
      )}
      <div class="zv-updates-box" data-kind={body.kind}>
        {body.kind === "progress" && (
          <div role="status">
            <div class="zv-updates-progress-text">
              <span>{body.text}</span>
              <span>{body.percent}%</span>
            </div>
            <div class="zv-updates-track">
              <div class="zv-updates-fill" style={{ width: `${body.percent}%` }} />
            </div>
          </div>
        )}
        {body.kind === "error" && <p class="zv-updates-error" role="alert">{body.text}</p>}
        {body.kind === "available" && (
          <>
            <p class="zv-updates-title">{body.title}</p>
            <p class="zv-updates-notes">{body.notes}</p>
            <button type="button" class="zv-updates-install" disabled={!body.canInstall} onClick={installUpdate}>
              <Download size={12} aria-hidden="true" /> {body.button}
            </button>
          </>
        )}
        {body.kind === "current" && (
          <p class="zv-updates-current">
            <CheckCircle2 size={13} aria-hidden="true" /> {body.text}
          </p>
        )}
        {body.kind === "idle" && (
          <>
            <p class="zv-updates-notes">Updates download, verify and install in one click; your settings stay as they are.</p>
            <button type="button" class="zv-updates-install" onClick={() => void checkForUpdates()}>
              <RefreshCw size={12} class={status.checking ? "zv-spin" : ""} aria-hidden="true" /> Check for Updates
            </button>
          </>
        )}
      </div>
    </div>
  );
}
