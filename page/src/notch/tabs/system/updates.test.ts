import { describe, expect, it, vi } from "vitest";
import type { UpdateCheckResult } from "../../../bridge/records";
import type { FeatureContext } from "../../features";
import { initialNotchState } from "../../store";
import { bindUpdater, checkForUpdates, installUpdate, kNoFeedText, readyPeek, updaterStore, updatesBody } from "./updates";

const result = (patch: Partial<UpdateCheckResult> = {}): UpdateCheckResult => ({
  current_version: "1.0.28",
  latest_version: "1.0.30",
  update_available: true,
  notes: "",
  download_url: "https://x/Zivo.exe",
  sha256: null,
  ...patch,
});

function bind(invoke: (cmd: string, args: any) => Promise<unknown>, feedUrl = "https://updates.zivo.app/latest.json", update: UpdateCheckResult | null = null) {
  const state = { ...initialNotchState(true), update };
  state.doc = { ...state.doc, updater: { feed_url: feedUrl, auto_check: true } };
  const calls: string[] = [];
  const ctx = {
    insideShell: true,
    state,
    invoke: vi.fn(invoke),
    commit: (patch: object) => calls.push(`commit ${JSON.stringify(patch)}`),
    actions: {
      setUpdate: (u: UpdateCheckResult) => calls.push(`setUpdate ${u.latest_version}`),
      showPeek: (p: { title: string }) => calls.push(`peek ${p.title}`),
    },
  } as unknown as FeatureContext;
  bindUpdater(ctx);
  return { ctx, calls };
}

describe("the updates box", () => {
  it("shows progress first, then an error, then the last result", () => {
    expect(updatesBody({ stage: "downloading", percent: 42.6 }, "old error", result())).toEqual({ kind: "progress", text: "Downloading update…", percent: 43 });
    expect(updatesBody(null, "SHA-256 checksum mismatch; aborted update", result())).toEqual({ kind: "error", text: "SHA-256 checksum mismatch; aborted update" });
    expect(updatesBody(null, null, result({ download_url: null }))).toEqual({
      kind: "available",
      title: "Zivo v1.0.30 Available",
      notes: "New features & stability improvements.",
      button: "Update to v1.0.30",
      canInstall: false,
    });
    expect(updatesBody(null, null, result({ update_available: false }))).toEqual({ kind: "current", text: "Zivo v1.0.28 is up to date." });
    expect(updatesBody(null, null, null)).toEqual({ kind: "idle" });
  });
});

describe("checking and installing", () => {
  it("a blank feed address stops with its hint before asking", async () => {
    const { ctx } = bind(async () => null, "  ");
    await checkForUpdates();
    expect(ctx.invoke).not.toHaveBeenCalled();
    expect(updaterStore.get()).toEqual({ checking: false, error: kNoFeedText });
  });

  it("a check that finds an update keeps it and raises the Ready alert; a failed one keeps its text", async () => {
    const { calls } = bind(async () => result());
    const check = checkForUpdates();
    expect(updaterStore.get().checking).toBe(true);
    await check;
    expect(calls).toEqual(["setUpdate 1.0.30", `peek ${readyPeek(result()).title}`]);
    expect(updaterStore.get()).toEqual({ checking: false, error: null });

    bind(async () => {
      throw new Error("Update feed URL must use https://");
    });
    await checkForUpdates();
    expect(updaterStore.get()).toEqual({ checking: false, error: "Update feed URL must use https://" });
  });

  it("install passes a missing digest on as null, and a refusal clears the progress and keeps the text", async () => {
    const { ctx, calls } = bind(async () => {
      throw new Error("Update has no SHA-256 checksum to verify the download; refused to install it");
    }, undefined, result());
    installUpdate();
    expect(ctx.invoke).toHaveBeenCalledWith("install_update", { downloadUrl: "https://x/Zivo.exe", sha256: null });
    await vi.waitFor(() => expect(updaterStore.get().error).toContain("refused"));
    expect(calls).toEqual(['commit {"updateProgress":null}']);
  });
});
