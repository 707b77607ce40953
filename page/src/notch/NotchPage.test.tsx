import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { NotchBridge } from "./store";
import { testRoot } from "./test-support/recordingStore";
import { NotchController } from "./store";

// A stand-in for the native half: answers commands from a table, records every call, and hands
// events to the page's listeners.
interface Call {
  cmd: string;
  args: any;
}

function fakeBridge(answers: Record<string, unknown | ((args: any) => unknown)> = {}, insideShell = true) {
  const calls: Call[] = [];
  const handlers = new Map<string, Set<(p: unknown) => void>>();
  const pending: Array<() => void> = [];
  const bridge: NotchBridge = {
    insideShell,
    invoke: ((cmd: string, args?: unknown) => {
      calls.push({ cmd, args: args ?? {} });
      const answer = answers[cmd];
      if (answer === "hold") return new Promise<any>((resolve) => pending.push(() => resolve(answers[`${cmd}:value`])));
      if (answer instanceof Error) return Promise.reject(answer);
      if (answer === undefined) return Promise.reject(new Error(`${cmd} is not available yet`));
      return Promise.resolve(typeof answer === "function" ? answer(args) : answer);
    }) as NotchBridge["invoke"],
    listen: ((event: string, handler: (p: unknown) => void) => {
      if (!handlers.has(event)) handlers.set(event, new Set());
      handlers.get(event)!.add(handler);
      return () => handlers.get(event)!.delete(handler);
    }) as NotchBridge["listen"],
  };
  const emit = (event: string, payload: unknown) => handlers.get(event)?.forEach((h) => h(payload));
  const named = (cmd: string) => calls.filter((c) => c.cmd === cmd).map((c) => c.args);
  const release = () => pending.splice(0).forEach((r) => r());
  return { bridge, calls, emit, named, release, handlers };
}

const accepted = { has_accepted_eula: true, has_seen_guide: true, theme: { accent_color: "#F59E0B" } };
const kOk = { save_persisted_state: null, update_hit_box: null, set_pinned_open: null, set_notch_position: null, trim_ram: 0 };

beforeEach(() => {
  vi.useFakeTimers({ now: new Date("2026-12-13T21:05:00") });
});

afterEach(() => {
  vi.useRealTimers();
});

async function started(answers: Record<string, unknown> = {}, insideShell = true) {
  const f = fakeBridge({ ...kOk, get_persisted_state: accepted, ...answers }, insideShell);
  const ctl = new NotchController(f.bridge);
  ctl.start();
  await vi.advanceTimersByTimeAsync(0);
  return { ...f, ctl };
}

describe("start sequence and saving", () => {
  it("lays the document over the defaults, rebuilds theme and taskbar and falls back to the default feed", async () => {
    const { ctl } = await started({
      get_persisted_state: { ...accepted, taskbar: { enabled: true }, updater: { feed_url: "  ", auto_check: false } },
      get_app_version: "1.0.28",
    });
    const doc = ctl.state.doc;
    expect(ctl.state.loaded).toBe(true);
    expect(ctl.state.version).toBe("1.0.28");
    expect(doc.theme.accent_color).toBe("#F59E0B");
    expect(doc.theme.eye_style).toBe("visor");
    expect(doc.taskbar).toMatchObject({ enabled: true, position: "center" });
    expect(doc.updater).toEqual({ feed_url: "https://updates.zivo.app/latest.json", auto_check: false });
    expect(ctl.state.peek).toBeNull();
  });

  it.each([
    [{ has_accepted_eula: false, has_seen_guide: false }, true, "Privacy Notice & Terms", "TERMS"],
    [{ has_accepted_eula: true, has_seen_guide: false }, true, "Zivo Ready — Hover Here", "GUIDE"],
    [{ has_accepted_eula: false, has_seen_guide: true }, false, "Privacy Notice & Terms", "TERMS"],
  ])("first-run flags %o open the guide (%s) and peek %s", async (flags, guide, title, value) => {
    const { ctl } = await started({ get_persisted_state: flags });
    expect(ctl.state.guideOpen).toBe(guide);
    expect(ctl.state.peek?.peek).toMatchObject({ kind: "focus", title, value });
  });

  it("does not save edits made before the document arrives, and saves the whole document after", async () => {
    const { ctl, named, release } = await started({ get_persisted_state: "hold", "get_persisted_state:value": accepted });
    ctl.actions.update({ quiet_mode: true });
    expect(named("save_persisted_state")).toEqual([]);

    release();
    await vi.advanceTimersByTimeAsync(0);
    ctl.actions.update({ theme: { notch_position: "left" } });
    const saves = named("save_persisted_state");
    expect(saves).toHaveLength(1);
    expect(saves[0].next).toEqual(ctl.state.doc);
    expect(saves[0].next.theme).toMatchObject({ notch_position: "left", accent_color: "#F59E0B" });
  });

  it("calls set_notch_position before the save that carries it", async () => {
    const { ctl, calls } = await started();
    ctl.actions.update({ theme: { notch_position: "right" } });
    const order = calls.map((c) => c.cmd).filter((c) => c === "set_notch_position" || c === "save_persisted_state");
    expect(order).toEqual(["set_notch_position", "save_persisted_state"]);
  });

  it("after a failed load saves nothing, stays usable on the defaults and asks again until the document arrives", async () => {
    let failures = 2;
    const { ctl, named } = await started({
      get_persisted_state: () => (failures-- > 0 ? Promise.reject(new Error("Zivo is not reachable")) : accepted),
    });
    expect(ctl.state.loaded).toBe(true);
    expect(ctl.shape.state).toBe("eula"); // the defaults: the terms are still to be accepted
    ctl.actions.acceptEula();
    ctl.actions.update({ widgets: { quick_note: "typed on the defaults" } });
    expect(ctl.state.doc.has_accepted_eula).toBe(true);
    expect(ctl.state.guideOpen).toBe(true);
    expect(named("get_persisted_state")).toHaveLength(1);

    await vi.advanceTimersByTimeAsync(249);
    expect(named("get_persisted_state")).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1); // 250 ms after the first failure
    expect(named("get_persisted_state")).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(499);
    expect(named("get_persisted_state")).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1); // then 500 ms: this one succeeds
    expect(named("get_persisted_state")).toHaveLength(3);
    expect(named("save_persisted_state")).toEqual([]);

    // The user's document replaces the defaults and what was done on them.
    expect(ctl.state.doc.theme.accent_color).toBe("#F59E0B");
    expect(ctl.state.doc.widgets.quick_note).toBe("");
    expect(ctl.state.guideOpen).toBe(false);
    ctl.actions.update({ quiet_mode: true });
    expect(named("save_persisted_state")).toEqual([{ next: ctl.state.doc }]);
    await vi.advanceTimersByTimeAsync(10000);
    expect(named("get_persisted_state")).toHaveLength(3);
  });

  it("sets loaded and keeps the defaults when the document cannot be read, and ignores failed side requests", async () => {
    const { ctl } = await started({ get_persisted_state: new Error("disk on fire") });
    expect(ctl.state.loaded).toBe(true);
    expect(ctl.state.doc.theme.accent_color).toBe("#22C55E");
    expect(ctl.state.peek).toBeNull();
    expect(ctl.state.media.has_session).toBe(false);
  });

  it("makes no native call at all outside the shell", async () => {
    const { ctl, calls, emit } = await started({}, false);
    ctl.actions.update({ quiet_mode: true });
    emit("zivo://hover", true);
    await vi.advanceTimersByTimeAsync(5000);
    ctl.wheel(-100);
    expect(calls).toEqual([]);
    expect(ctl.state.doc.quiet_mode).toBe(true);
  });

  it("state-sync without a taskbar resets it; toggle-autohide flips a missing flag off and saves", async () => {
    const { ctl, emit, named } = await started({ get_persisted_state: { ...accepted, taskbar: { enabled: true } } });
    emit("zivo://state-sync", { ...accepted, theme: { accent_color: "#111111" } });
    expect(ctl.state.doc.taskbar.enabled).toBe(false);
    expect(ctl.state.doc.theme.accent_color).toBe("#111111");

    emit("zivo://toggle-autohide", true);
    expect(ctl.state.doc.theme.auto_hide_maximized).toBe(false);
    expect(named("save_persisted_state").at(-1).next.theme.auto_hide_maximized).toBe(false);
  });
});

describe("opening and closing", () => {
  it("opens 30 ms after native hover and closes 220 ms after it ends", async () => {
    const { ctl, emit } = await started();
    emit("zivo://hover", true);
    await vi.advanceTimersByTimeAsync(29);
    expect(ctl.state.expanded).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(ctl.state.expanded).toBe(true);
    emit("zivo://hover", false);
    await vi.advanceTimersByTimeAsync(219);
    expect(ctl.state.expanded).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(ctl.state.expanded).toBe(false);
  });

  it("with open_trigger click, hovering never opens but a click does", async () => {
    const { ctl, emit } = await started({ get_persisted_state: { ...accepted, theme: { open_trigger: "click" } } });
    emit("zivo://hover", true);
    ctl.pointerEnter();
    await vi.advanceTimersByTimeAsync(1000);
    expect(ctl.state.expanded).toBe(false);
    ctl.clickCollapsed();
    expect(ctl.state.expanded).toBe(true);
    ctl.pointerLeave();
    await vi.advanceTimersByTimeAsync(240);
    expect(ctl.state.expanded).toBe(false);
  });

  it("gaming mode closes, unpins and drops focus locally, and peeks", async () => {
    const { ctl, emit } = await started();
    ctl.actions.setPinned(true);
    ctl.actions.setInputFocus(true);
    emit("zivo://gaming-mode", true);
    expect(ctl.state).toMatchObject({ expanded: false, pinned: false, inputFocus: false, gamingMode: true });
    expect(ctl.state.peek?.peek).toMatchObject({ title: "Gaming Mode ON", value: "LOCK", durationMs: 2600 });
  });

  it("open-updater selects the updates pane on system and pins natively", async () => {
    const { ctl, emit, named } = await started();
    emit("zivo://open-updater", true);
    expect(ctl.state).toMatchObject({ systemPane: "updates", activeTab: "system", pinned: true, expanded: true });
    expect(named("set_pinned_open")).toEqual([{ pinned: true }]);
  });
});

describe("peek slot", () => {
  it("holds a peek while expanded and shows it afterwards only while its time lasts", async () => {
    const { ctl, emit } = await started();
    ctl.clickCollapsed();
    emit("zivo://clipboard-toast", { is_secret: true, preview: "••••", char_count: 32 });
    expect(ctl.shape.state).toBe("expanded");
    expect(ctl.state.peek?.peek).toMatchObject({ title: "Secret Copied (Masked)", value: "32c", durationMs: 3200 });

    ctl.actions.closePanel();
    expect(ctl.shape).toMatchObject({ state: "peek", width: 328, height: 44 });
    await vi.advanceTimersByTimeAsync(3200);
    expect(ctl.shape.state).toBe("resting");

    ctl.clickCollapsed();
    emit("zivo://power-toast", { charging: false, battery_percent: 41.6, has_battery: true });
    await vi.advanceTimersByTimeAsync(3300);
    ctl.actions.closePanel();
    expect(ctl.shape.state).toBe("resting");
  });

  it("a new peek replaces the old one and restarts the one timer", async () => {
    const { ctl, emit } = await started();
    emit("zivo://startup-changed", true);
    await vi.advanceTimersByTimeAsync(3000);
    emit("zivo://win-notif", { id: 1, app_name: "Slack", title: "Ana", body: "", timestamp: 1 });
    expect(ctl.shape).toMatchObject({ state: "peek", width: 376, height: 64 });
    await vi.advanceTimersByTimeAsync(4799);
    expect(ctl.state.peek?.peek.subtitle).toBe("Notification from Slack");
    await vi.advanceTimersByTimeAsync(1);
    expect(ctl.state.peek).toBeNull();
  });

  it("a peek untucks a pill tucked over a full-screen window for its duration", async () => {
    const { ctl, emit } = await started();
    emit("zivo://fullscreen", true);
    expect(ctl.shape.state).toBe("tucked");
    emit("zivo://shelf-updated", [{ id: "a", path: "/t/a.pdf", name: "a.pdf", ext: "pdf", size_bytes: 1, is_dir: false, preview_data_url: null }]);
    expect(ctl.shape.state).toBe("peek");
    expect(ctl.state.peek?.peek).toMatchObject({ title: "Staged in Shelf", subtitle: "a.pdf", value: "1" });
    expect(ctl.state.activeTab).toBe("shelf");
    await vi.advanceTimersByTimeAsync(3200);
    expect(ctl.shape.state).toBe("tucked");
  });

  it("clearing a peek that was already replaced leaves the newer one", async () => {
    const { ctl } = await started();
    const first = ctl.actions.showPeek({ kind: "focus", title: "a", subtitle: "" });
    ctl.actions.showPeek({ kind: "focus", title: "b", subtitle: "" });
    ctl.actions.clearPeek(first);
    expect(ctl.state.peek?.peek.title).toBe("b");
  });
});

describe("notifications, volume and calls", () => {
  it("counts in-scope notifications only and clears the count while notifs is open", async () => {
    const { ctl, emit } = await started({ get_persisted_state: { ...accepted, theme: { notif_scope: "chat" } } });
    emit("zivo://win-notif", { id: 1, app_name: "Chrome", title: "x", body: "y", timestamp: 1 });
    expect(ctl.state.unread).toBe(0);
    expect(ctl.state.peek).toBeNull();
    emit("zivo://win-notif", { id: 2, app_name: "Discord", title: "x", body: "y", timestamp: 2 });
    expect(ctl.state.unread).toBe(1);
    expect(ctl.shape.state).toBe("peek");
    await vi.advanceTimersByTimeAsync(5000);
    expect(ctl.shape).toMatchObject({ state: "activity", width: 224 });

    ctl.actions.switchTab("notifs");
    ctl.clickCollapsed();
    expect(ctl.state.unread).toBe(0);
  });

  it("the wheel's peek claims only a volume that set_volume confirmed", async () => {
    const audio = { master_volume: 0.5, master_muted: false, output_peak: 0, mic_muted: false, mic_in_use: false };
    const { ctl, named, release } = await started({ get_audio_state: audio, set_volume: "hold", "set_volume:value": null });
    ctl.wheel(-120);
    ctl.wheel(-120);  // before the first answer: builds on the level already asked for
    await vi.advanceTimersByTimeAsync(0);
    expect(named("set_volume")).toEqual([{ level: 0.55 }, { level: 0.6 }]);
    expect(ctl.state.peek).toBeNull();
    expect(ctl.state.audio.master_volume).toBe(0.5);
    release();
    await vi.advanceTimersByTimeAsync(0);
    expect(ctl.state.peek?.peek).toMatchObject({ kind: "volume", title: "Volume", value: "60%" });
    expect(ctl.state.audio.master_volume).toBe(0.6);
  });

  it("an older set_volume answering last does not undo the newer level", async () => {
    const audio = { master_volume: 0.5, master_muted: false, output_peak: 0, mic_muted: false, mic_in_use: false };
    const confirm: Array<() => void> = [];
    const { ctl } = await started({
      get_audio_state: audio,
      set_volume: () => new Promise<null>((resolve) => confirm.push(() => resolve(null))),
    });
    ctl.wheel(-120);
    ctl.wheel(-120);
    const [first, second] = confirm;
    second();
    await vi.advanceTimersByTimeAsync(0);
    expect(ctl.state.peek?.peek).toMatchObject({ kind: "volume", value: "60%" });
    first();
    await vi.advanceTimersByTimeAsync(0);
    expect(ctl.state.peek?.peek).toMatchObject({ kind: "volume", value: "60%" });
    expect(ctl.state.audio.master_volume).toBe(0.6);
  });

  it("a refused volume change shows nothing and keeps the volume", async () => {
    const audio = { master_volume: 0.5, master_muted: false, output_peak: 0, mic_muted: false, mic_in_use: false };
    const { ctl, named } = await started({ get_audio_state: audio, set_volume: new Error("No such entity (0x00000005)") });
    ctl.wheel(120);
    await vi.advanceTimersByTimeAsync(0);
    expect(named("set_volume")).toEqual([{ level: 0.45 }]);
    expect(ctl.state.peek).toBeNull();
    expect(ctl.state.audio.master_volume).toBe(0.5);
    ctl.wheel(120);  // the next notch starts again from the volume the page knows
    await vi.advanceTimersByTimeAsync(0);
    expect(named("set_volume").at(-1)).toEqual({ level: 0.45 });
  });

  it("volume and mute changes made elsewhere peek; the first reading and the peak alone do not", async () => {
    const audio = { master_volume: 0.5, master_muted: false, output_peak: 0, mic_muted: false, mic_in_use: false };
    const { ctl, emit } = await started({ get_audio_state: audio });
    emit("zivo://audio", { ...audio, master_volume: 0.502, output_peak: 0.8 });
    expect(ctl.state.peek).toBeNull();
    emit("zivo://audio", { ...audio, master_volume: 0.7 });
    expect(ctl.state.peek?.peek).toMatchObject({ kind: "volume", title: "Volume", value: "70%" });
    emit("zivo://audio", { ...audio, master_volume: 0.7, master_muted: true });
    expect(ctl.state.peek?.peek).toMatchObject({ kind: "volume", title: "Muted", value: "MUTE" });
    emit("zivo://audio", { ...audio, master_volume: 0.7 });
    expect(ctl.state.peek?.peek).toMatchObject({ title: "Volume", value: "70%" });

    const quiet = await started({ get_audio_state: new Error("no audio") });
    quiet.emit("zivo://audio", { ...audio, master_volume: 0.9, master_muted: true });
    expect(quiet.ctl.state.peek).toBeNull();
    expect(quiet.ctl.state.audio.master_volume).toBe(0.9);
  });

  it("spectrum bands never re-render the page", async () => {
    const { ctl, emit } = await started();
    let renders = 0;
    ctl.subscribe(() => renders++);
    for (let i = 0; i < 20; i++) emit("zivo://spectrum", [0.1, 0.2, 0.3, 0.4, 0.5, 0.6]);
    emit("zivo://spectrum", "garbage");
    expect(renders).toBe(0);
  });

  it("a notification announcing a call pauses playback whatever the scope, unless pause-on-call is off", async () => {
    const playing = { has_session: true, is_playing: true, title: "Song", artist: "Band", position_secs: 0, duration_secs: 100 };
    const calling = { id: 5, app_name: "Chrome", title: "Alex is calling", body: "", timestamp: 1 };
    for (const [pauseOnCall, pauses] of [[true, 1], [false, 0]] as const) {
      const theme = { notif_scope: "chat", pause_on_call: pauseOnCall };
      const { ctl, emit, named } = await started({ control_media: null, get_persisted_state: { ...accepted, theme } });
      emit("zivo://media", playing);
      emit("zivo://win-notif", calling);
      expect(named("control_media"), `pause_on_call ${pauseOnCall}`).toEqual(Array(pauses).fill({ action: "pause", seekSecs: null }));
      expect(ctl.state.pausedByCall).toBe(pauseOnCall);
      expect(ctl.state.peek).toBeNull();
      ctl.stop();
    }
  });

  it("pauses for a call when the mic comes on during playback and resumes after", async () => {
    const { ctl, emit, named } = await started({ control_media: null });
    const audio = { master_volume: 0.5, master_muted: false, output_peak: 0, mic_muted: false, mic_in_use: false };
    emit("zivo://media", { has_session: true, is_playing: true, title: "Song", artist: "Band", position_secs: 0, duration_secs: 100 });
    emit("zivo://audio", audio);
    emit("zivo://audio", { ...audio, mic_in_use: true });
    expect(ctl.state.peek?.peek).toMatchObject({ kind: "mic", title: "Call Active", value: "CALL" });
    emit("zivo://audio", audio);
    expect(named("control_media").map((a) => a.action)).toEqual(["pause", "play"]);
  });
});

describe("pill shape and native hit box", () => {
  it.each([
    ["resting", () => {}, { x: 322, y: 0, width: 136, height: 24, radius: 12 }],
    ["tucked slim bar", (emit: any) => emit("zivo://maximized", true), { x: 342, y: 0, width: 96, height: 14, radius: 6 }],
    ["gaming lock", (emit: any) => emit("zivo://gaming-mode", true), null],
  ])("reports the %s box", async (_, act, box) => {
    const { emit, named, ctl } = await started();
    act(emit);
    if (box) expect(named("update_hit_box").at(-1)).toEqual({ hitBox: box });
    else {
      // The gaming peek untucks the pill; once it ends the amber lock badge is tucked in.
      await vi.advanceTimersByTimeAsync(2600);
      expect(named("update_hit_box").at(-1)).toEqual({ hitBox: { x: 312, y: 0, width: 156, height: 22, radius: 11 } });
      expect(ctl.shape.state).toBe("tucked-gaming");
    }
  });

  it("never tucks while the licence is pending", async () => {
    const { ctl, emit } = await started({ get_persisted_state: { has_accepted_eula: false, has_seen_guide: true } });
    await vi.advanceTimersByTimeAsync(6000);
    emit("zivo://fullscreen", true);
    expect(ctl.shape).toMatchObject({ state: "eula", width: 188, height: 26 });
    ctl.clickCollapsed();
    expect(ctl.shape).toMatchObject({ state: "expanded-eula", width: 492, height: 274 });
  });

  it("sends no hit box when nothing about the shape changed", async () => {
    const { emit, named } = await started();
    const before = named("update_hit_box").length;
    emit("zivo://app-context", { mode: "browser", app_name: "Firefox" });
    emit("zivo://media", { has_session: false, is_playing: false, title: "", artist: "", position_secs: 0, duration_secs: 0 });
    expect(named("update_hit_box")).toHaveLength(before);
  });
});

describe("memory trims", () => {
  it("trims 2200 and 3500 ms after collapsing, and not when the panel reopens first", async () => {
    const { ctl, named } = await started();
    await vi.advanceTimersByTimeAsync(3500);
    expect(named("trim_ram")).toHaveLength(2);

    ctl.clickCollapsed();
    ctl.actions.closePanel();
    await vi.advanceTimersByTimeAsync(2000);
    ctl.clickCollapsed();
    await vi.advanceTimersByTimeAsync(5000);
    expect(named("trim_ram")).toHaveLength(2);

    ctl.actions.closePanel();
    ctl.actions.showPeek({ kind: "focus", title: "t", subtitle: "" });
    await vi.advanceTimersByTimeAsync(3500);
    // The peek held the quiet trim back; it follows 2200 ms after the peek ends.
    expect(named("trim_ram")).toHaveLength(3);
    await vi.advanceTimersByTimeAsync(2000);
    expect(named("trim_ram")).toHaveLength(4);
  });
});

describe("a hidden page", () => {
  let visibility: DocumentVisibilityState = "visible";
  const show = (next: DocumentVisibilityState) => {
    visibility = next;
    document.dispatchEvent(new Event("visibilitychange"));
  };
  beforeEach(() => {
    visibility = "visible";
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => visibility });
  });
  afterEach(() => {
    delete (document as { visibilityState?: unknown }).visibilityState;
  });

  it("renders nothing for the clock while hidden and shows the right minute as soon as it shows", async () => {
    const { ctl } = await started();
    const renders = vi.fn();
    ctl.subscribe(renders);
    show("hidden");
    await vi.advanceTimersByTimeAsync(10 * 60_000);
    expect(renders).not.toHaveBeenCalled();
    expect(ctl.state.clock.getMinutes()).toBe(5);

    show("visible");
    expect(ctl.state.clock.getMinutes()).toBe(15);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(ctl.state.clock.getMinutes()).toBe(16);
    ctl.stop();
  });
});

describe("the page", () => {
  const dom = testRoot();

  async function mountPage(answers: Record<string, unknown> = {}) {
    const { NotchRoot } = await import("./NotchPage");
    const f = fakeBridge({ ...kOk, get_persisted_state: accepted, ...answers });
    await act(() => render(<NotchRoot bridge={f.bridge} />, dom.root));
    return f;
  }

  it("draws the resting pill and the update alert, whose Update Now starts the install", async () => {
    const f = await mountPage();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    const pill = () => dom.root.querySelector('[data-testid="pill"]') as HTMLElement;
    expect(pill().dataset.state).toBe("resting");
    expect(dom.root.querySelector('[aria-label="Zivo visor resting"]')).not.toBeNull();
    expect(document.documentElement.style.getPropertyValue("--zivo-accent")).toBe("#F59E0B");

    await act(() => f.emit("zivo://update-available", { current_version: "1.0.28", latest_version: "1.1.0", update_available: true, notes: "", download_url: "https://x/z.exe", sha256: "ab" }));
    expect(pill().dataset.state).toBe("peek");
    expect(pill().textContent).toContain("Zivo Update · Software Update");
    expect(pill().textContent).toContain("Zivo v1.1.0 Available");
    (dom.root.querySelector(".zivo-peek-primary") as HTMLButtonElement).click();
    expect(f.named("install_update")).toEqual([{ downloadUrl: "https://x/z.exe", sha256: "ab" }]);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(pill().dataset.state).toBe("activity");
  });

  it("a long downward drag of the lyric pill tears the lyrics off at the release point", async () => {
    const f = await mountPage({ detach_floating_lyrics: null });
    await act(async () => {
      f.emit("zivo://media", { has_session: true, is_playing: true, title: "Song", artist: "Band", position_secs: 1, duration_secs: 9 });
      await vi.advanceTimersByTimeAsync(0);
    });
    const pill = dom.root.querySelector('[data-testid="pill"]') as HTMLElement;
    expect(pill.dataset.state).toBe("activity-lyric");
    const pointer = (type: string, y: number) =>
      pill.dispatchEvent(new PointerEvent(type, { bubbles: true, button: 0, pointerId: 1, clientY: y, screenX: 700.4, screenY: 80 + y }));

    await act(() => {
      pointer("pointerdown", 10);
      pointer("pointermove", 14);
    });
    expect(pill.style.transform).toBe("");
    await act(() => {
      pointer("pointermove", 40);
    });
    expect(pill.style.transform).toContain("translateY(12.6px)");
    await act(() => {
      pointer("pointerup", 50);
    });
    expect(f.named("detach_floating_lyrics")).toEqual([{ x: 700, y: 130 }]);
    expect(pill.style.transform).toBe("");
    await act(() => f.emit("zivo://lyrics-floating", true));
    expect(pill.dataset.state).toBe("activity");
  });

  it("a focused text field anywhere in the pill holds the panel open and tells the native side", async () => {
    const f = await mountPage({ set_input_focus: null });
    const pill = dom.root.querySelector('[data-testid="pill"]') as HTMLElement;
    const field = document.createElement("input");
    const box = document.createElement("input");
    box.type = "checkbox";
    pill.append(field, box);

    await act(() => box.focus());
    expect(f.named("set_input_focus")).toEqual([]);
    await act(() => field.focus());
    expect(pill.dataset.state).toBe("expanded");
    await act(() => field.blur());
    expect(f.named("set_input_focus")).toEqual([{ focused: true }, { focused: false }]);
  });

  it.each([
    ["plays", "smooth", true],
    ["skips under reduced motion", "reduced", false],
  ])("%s the leaving animation of an overlay it puts away", async (_name, animStyle, plays) => {
    const { ConsentOverlay, GuideOverlay } = await import("./firstRun");
    await Promise.all([ConsentOverlay.preload(), GuideOverlay.preload()]);
    const f = await mountPage({ get_persisted_state: { has_accepted_eula: false, has_seen_guide: false, theme: { anim_style: animStyle } } });
    await act(async () => {
      f.emit("zivo://hover", true);
      await vi.advanceTimersByTimeAsync(30);
    });
    const consent = () => dom.root.querySelector(".zv-consent") as HTMLElement | null;
    const box = consent()!.querySelector('input[type="checkbox"]') as HTMLInputElement;
    await act(() => box.click());
    await act(() => (dom.root.querySelector(".zv-ov-btn.primary") as HTMLButtonElement).click());

    expect(dom.root.querySelector(".zv-guide:not(.leaving)")).not.toBeNull();
    if (plays) {
      // The same overlay, still ticked, fades over the guide and takes no input.
      expect(consent()!.classList.contains("leaving")).toBe(true);
      expect(box.isConnected && box.checked).toBe(true);
      expect(consent()!.closest(".zivo-pill-leaving")!.getAttribute("aria-hidden")).toBe("true");
      await act(async () => {
        await vi.advanceTimersByTimeAsync(159);
      });
      expect(consent()).not.toBeNull();
      await act(async () => {
        await vi.advanceTimersByTimeAsync(1);
      });
    }
    expect(consent()).toBeNull();

    // The guide leaves the same way when the panel collapses under it.
    await act(async () => {
      f.emit("zivo://hover", false);
      await vi.advanceTimersByTimeAsync(220);
    });
    expect(dom.root.querySelector(".zv-guide.leaving") !== null).toBe(plays);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(160);
    });
    expect(dom.root.querySelector(".zv-guide")).toBeNull();
  });

  it("fades the gaming lock 420 ms after gaming mode switches on, with its peek shown over the fade", async () => {
    const f = await mountPage({ set_gaming_mode: null });
    const stage = () => dom.root.querySelector(".zivo-stage") as HTMLElement;
    const pill = () => dom.root.querySelector('[data-testid="pill"]') as HTMLElement;
    const wait = (ms: number) =>
      act(async () => {
        await vi.advanceTimersByTimeAsync(ms);
      });
    await wait(0);

    await act(() => f.emit("zivo://gaming-mode", true));
    await wait(420);
    expect(pill().dataset.state).toBe("peek");
    expect(stage().classList.contains("zivo-stage-faded")).toBe(false);
    await wait(2600 - 420); // the peek ends: the fade is long due and follows at once
    expect(pill().dataset.state).toBe("tucked-gaming");
    expect(stage().classList.contains("zivo-stage-faded")).toBe(true);

    await act(() => f.emit("zivo://gaming-mode", false));
    await wait(2600);
    expect(stage().classList.contains("zivo-stage-faded")).toBe(false);

    // Switched on from the header there is no peek: the tucked lock fades 420 ms later.
    const { NotchPanel } = await import("./panel");
    await NotchPanel.preload();
    await act(async () => {
      f.emit("zivo://hover", true);
      await vi.advanceTimersByTimeAsync(30);
    });
    await act(() => (dom.root.querySelector('[aria-label="Gaming Mode (Alt+G)"]') as HTMLButtonElement).click());
    expect(f.named("set_gaming_mode")).toEqual([{ enabled: true }]);
    expect(pill().dataset.state).toBe("tucked-gaming");
    await wait(419);
    expect(stage().classList.contains("zivo-stage-faded")).toBe(false);
    await wait(1);
    expect(stage().classList.contains("zivo-stage-faded")).toBe(true);
  });

  it("opens the consent overlay unticked every time, also while its last opening still leaves", async () => {
    const { ConsentOverlay } = await import("./firstRun");
    await ConsentOverlay.preload();
    const f = await mountPage({ get_persisted_state: { has_accepted_eula: false, has_seen_guide: true } });
    const hover = async (over: boolean, ms: number) =>
      act(async () => {
        f.emit("zivo://hover", over);
        await vi.advanceTimersByTimeAsync(ms);
      });
    const shownBox = () => dom.root.querySelector('.zv-consent:not(.leaving) input[type="checkbox"]') as HTMLInputElement | null;

    await hover(true, 30);
    await act(() => shownBox()!.click());
    expect(shownBox()!.checked).toBe(true);
    await hover(false, 220); // collapsed: the ticked overlay plays its 160 ms leaving animation
    expect(dom.root.querySelector(".zv-consent.leaving")).not.toBeNull();
    await hover(true, 30); // back 30 ms later, well within it
    expect(shownBox()!.checked).toBe(false);
    expect((dom.root.querySelector(".zv-ov-btn.primary") as HTMLButtonElement).disabled).toBe(true);
    expect(dom.root.querySelectorAll(".zv-consent")).toHaveLength(1);
  });
});
