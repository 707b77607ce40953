// The update check and install as the notch page runs them: the checking flag and last error that
// the Updates pane, the header's check button and the update alert share, bound to the page's
// bridge when the page starts (systemFeature).

import type { UpdateCheckResult, UpdateProgress } from "../../../bridge/records";
import type { FeatureContext } from "../../features";
import type { PeekRequest } from "../../peeks";
import { smallStore } from "../../smallStore";

export const kNoFeedText = "Enter a GitHub Releases API or latest.json URL first.";

export interface UpdaterStatus {
  checking: boolean;
  error: string | null;
}

export const updaterStore = smallStore<UpdaterStatus>({ checking: false, error: null });

let bound: FeatureContext | null = null;

export function bindUpdater(ctx: FeatureContext): void {
  bound = ctx;
  updaterStore.set({ checking: false, error: null });
}

function messageOf(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

/** The alert a manual check raises when it finds an update. */
export function readyPeek(u: Pick<UpdateCheckResult, "latest_version">): PeekRequest {
  return {
    kind: "update",
    title: `Zivo v${u.latest_version} Ready`,
    subtitle: "Click to install the latest features",
    value: `v${u.latest_version}`,
  };
}

/** "Check Now", "Check for Updates" and the header's check button. */
export async function checkForUpdates(): Promise<void> {
  const ctx = bound;
  if (!ctx) return;
  updaterStore.set({ checking: true, error: null });
  const feedUrl = ctx.state.doc.updater?.feed_url ?? "";
  if (!feedUrl.trim()) {
    updaterStore.set({ checking: false, error: kNoFeedText });
    return;
  }
  try {
    const result = await ctx.invoke("check_for_updates", { feedUrl });
    ctx.actions.setUpdate(result);
    if (result.update_available) ctx.actions.showPeek(readyPeek(result));
  } catch (err) {
    updaterStore.set({ error: messageOf(err) });
  } finally {
    updaterStore.set({ checking: false });
  }
}

/** Installs the last result's download; on success the program ends before it answers. */
export function installUpdate(): void {
  const ctx = bound;
  const u = ctx?.state.update;
  if (!ctx || !u?.download_url) return;
  updaterStore.set({ error: null });
  ctx.invoke("install_update", { downloadUrl: u.download_url, sha256: u.sha256 }).catch((err) => {
    ctx.commit({ updateProgress: null });
    updaterStore.set({ error: messageOf(err) });
  });
}

export type UpdatesBody =
  | { kind: "progress"; text: string; percent: number }
  | { kind: "error"; text: string }
  | { kind: "available"; title: string; notes: string; button: string; canInstall: boolean }
  | { kind: "current"; text: string }
  | { kind: "idle" };

/** What the Updates pane's box shows: progress first, then an error, then the last result. */
export function updatesBody(progress: UpdateProgress | null, error: string | null, result: UpdateCheckResult | null): UpdatesBody {
  if (progress) {
    const stage = progress.stage ? progress.stage[0].toUpperCase() + progress.stage.slice(1) : "";
    return { kind: "progress", text: `${stage} update…`, percent: Math.max(0, Math.min(100, Math.round(progress.percent))) };
  }
  if (error) return { kind: "error", text: error };
  if (result?.update_available) {
    return {
      kind: "available",
      title: `Zivo v${result.latest_version} Available`,
      notes: result.notes || "New features & stability improvements.",
      button: `Update to v${result.latest_version}`,
      canInstall: !!result.download_url,
    };
  }
  if (result) return { kind: "current", text: `Zivo v${result.current_version} is up to date.` };
  return { kind: "idle" };
}
