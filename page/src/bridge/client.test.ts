import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

type Client = typeof import("./client");

/** Loads a fresh bridge so it detects whatever globals the test has just installed. */
async function loadClient(): Promise<Client> {
  vi.resetModules();
  return import("./client");
}

function reply(id: number, outcome: { value?: unknown; error?: string }) {
  return "error" in outcome
    ? { id, ok: false, error: outcome.error }
    : { id, ok: true, value: outcome.value ?? null };
}

class FakeEventSource {
  static opened: FakeEventSource[] = [];
  static autoOpen = true;
  onmessage: ((e: { data: string }) => void) | null = null;
  private listeners: Record<string, Array<() => void>> = {};
  constructor(readonly url: string) {
    FakeEventSource.opened.push(this);
    if (FakeEventSource.autoOpen) queueMicrotask(() => this.fire("open"));
  }
  addEventListener(type: string, listener: () => void) {
    (this.listeners[type] ??= []).push(listener);
  }
  fire(type: string) {
    for (const listener of this.listeners[type] ?? []) listener();
  }
  push(message: object) {
    this.onmessage?.({ data: JSON.stringify(message) });
  }
}

beforeEach(() => {
  FakeEventSource.opened = [];
  FakeEventSource.autoOpen = true;
  history.replaceState(null, "", "/index.html");
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("transport detection", () => {
  const webkit = { messageHandlers: { zivo: { postMessage: async () => null } } };
  const chrome = { webview: { postMessage() {}, addEventListener() {} } };
  const http = { transport: "http" };

  it.each([
    ["webkit", { webkit, chrome, __ZIVO_HOST__: http }],
    ["webview2", { chrome, __ZIVO_HOST__: http }],
    ["http", { __ZIVO_HOST__: http, EventSource: FakeEventSource }],
    ["none", { __ZIVO_HOST__: { transport: "carrier-pigeon" } }],
    ["none", {}],
  ])("picks %s from the globals the host injected", async (kind, globals) => {
    for (const [name, value] of Object.entries(globals)) vi.stubGlobal(name, value);
    const client = await loadClient();
    expect(client.transportKind).toBe(kind);
    expect(client.insideZivo).toBe(kind !== "none");
    expect(typeof globalThis.__zivoDeliver).toBe("function");
  });
});

describe("preview in a plain browser", () => {
  it("rejects commands with a clear text", async () => {
    const { invoke } = await loadClient();
    await expect(invoke("get_app_version")).rejects.toThrow("Zivo is not running");
  });

  it("delivers its own emits to local listeners until they unsubscribe", async () => {
    const { emit, listen } = await loadClient();
    const seen: string[] = [];
    const stopA = listen("zivo://lyrics-offset-delta", (d) => seen.push(`a${d}`));
    listen("zivo://lyrics-offset-delta", (d) => seen.push(`b${d}`));
    listen("zivo://hover", () => seen.push("wrong event"));

    await emit("zivo://lyrics-offset-delta", 0.2);
    stopA();
    stopA();
    await emit("zivo://lyrics-offset-delta", -0.2);

    expect(seen).toEqual(["a0.2", "b0.2", "b-0.2"]);
  });

  it("hands an event only to the listeners subscribed when it arrived", async () => {
    const { listen } = await loadClient();
    const seen: string[] = [];
    let stopB = () => {};
    listen("zivo://hover", () => {
      seen.push("a");
      stopB();
      if (seen.length === 1) listen("zivo://hover", () => seen.push("c"));
    });
    stopB = listen("zivo://hover", () => seen.push("b"));

    globalThis.__zivoDeliver!('{"event":"zivo://hover","payload":true}');
    globalThis.__zivoDeliver!('{"event":"zivo://hover","payload":false}');

    expect(seen).toEqual(["a", "a", "c"]);
  });

  it("ignores pushed text that is not an event message", async () => {
    const { listen } = await loadClient();
    const handler = vi.fn();
    listen("zivo://hover", handler);
    for (const junk of ["not json", "[1,2]", '{"payload":true}', '{"event":7}', null, 42]) {
      globalThis.__zivoDeliver!(junk);
    }
    globalThis.__zivoDeliver!({ event: "zivo://hover", payload: false });
    expect(handler.mock.calls).toEqual([[false]]);
  });
});

describe("browser host over HTTP", () => {
  type Answer = { status?: number; body: string } | Error;
  let posts: { url: string; body: any; headers: any }[];
  let answer: (body: any) => Answer;

  beforeEach(() => {
    posts = [];
    answer = (body) => ({ body: JSON.stringify(reply(body.id, { value: `ran ${body.cmd}` })) });
    vi.stubGlobal("__ZIVO_HOST__", { transport: "http" });
    vi.stubGlobal("EventSource", FakeEventSource);
    vi.stubGlobal("fetch", async (url: string, init: RequestInit) => {
      const body = JSON.parse(init.body as string);
      posts.push({ url, body, headers: init.headers });
      const a = answer(body);
      if (a instanceof Error) throw a;
      return new Response(a.body, { status: a.status ?? 200 });
    });
  });

  it("posts calls to the relative bridge path with the window label, a fresh id and the page load", async () => {
    history.replaceState(null, "", "/secret/index.html?window=lyrics");
    const { invoke, pageLoad } = await loadClient();

    expect(await invoke("get_app_version")).toBe("ran get_app_version");
    expect(await invoke("set_volume", { level: 0.4 })).toBe("ran set_volume");

    expect(posts).toEqual([
      {
        url: "bridge/call",
        body: { id: 1, cmd: "get_app_version", args: {}, page: pageLoad, label: "lyrics" },
        headers: { "Content-Type": "application/json" },
      },
      {
        url: "bridge/call",
        body: { id: 2, cmd: "set_volume", args: { level: 0.4 }, page: pageLoad, label: "lyrics" },
        headers: { "Content-Type": "application/json" },
      },
    ]);
    expect(FakeEventSource.opened.map((s) => s.url)).toEqual(["bridge/events?label=lyrics"]);
    expect(pageLoad).toMatch(/^[a-z0-9]{20}$/);
    expect((await loadClient()).pageLoad).not.toBe(pageLoad);
  });

  it("holds calls until the event stream is open, so no later event can be missed", async () => {
    FakeEventSource.autoOpen = false;
    const { invoke } = await loadClient();
    const version = invoke("get_app_version");
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(posts).toEqual([]);
    FakeEventSource.opened[0].fire("open");
    expect(await version).toBe("ran get_app_version");
    expect(posts).toHaveLength(1);
  });

  it("uses the label the host names over the query string", async () => {
    vi.stubGlobal("__ZIVO_HOST__", { transport: "http", label: "taskbar" });
    history.replaceState(null, "", "/index.html?window=lyrics");
    const { invoke } = await loadClient();
    await invoke("get_eco_sleep");
    expect(posts[0].body.label).toBe("taskbar");
    expect(FakeEventSource.opened[0].url).toBe("bridge/events?label=taskbar");
  });

  it.each<[string, (body: any) => Answer, string]>([
    ["the native failure text", (b) => ({ body: JSON.stringify(reply(b.id, { error: "Process not found" })) }), "Process not found"],
    ["a failure text sent with an error status", (b) => ({ status: 400, body: JSON.stringify(reply(b.id, { error: "bad args" })) }), "bad args"],
    ["a reply for another call", (b) => ({ body: JSON.stringify(reply(b.id + 1, { value: 1 })) }), "cannot read"],
    ["a reply without an outcome", (b) => ({ body: JSON.stringify({ id: b.id, value: 1 }) }), "cannot read"],
    ["a refused request", () => ({ status: 403, body: "Forbidden" }), "Zivo is not reachable (HTTP 403)"],
    ["a dead connection", () => new Error("Failed to fetch"), "Zivo is not reachable"],
  ])("rejects with %s", async (_case, respond, text) => {
    answer = respond;
    const { invoke } = await loadClient();
    await expect(invoke("kill_process_by_pid", { pid: 4 })).rejects.toThrow(text);
  });

  it("hands server-sent events to listeners and sends emits to the host only", async () => {
    const { emit, listen } = await loadClient();
    const synced = vi.fn();
    const stop = listen("zivo://state-sync", synced);

    FakeEventSource.opened[0].push({ event: "zivo://state-sync", payload: { quiet_mode: true } });
    await emit("zivo://lyrics-offset-delta", 0.2);
    stop();
    FakeEventSource.opened[0].push({ event: "zivo://state-sync", payload: { quiet_mode: false } });

    expect(synced.mock.calls).toEqual([[{ quiet_mode: true }]]);
    expect(posts).toEqual([
      {
        url: "bridge/emit",
        body: { emit: "zivo://lyrics-offset-delta", payload: 0.2, label: "main" },
        headers: { "Content-Type": "application/json" },
      },
    ]);
  });

  it("ignores a state-sync echo that does not include the page's latest save yet", async () => {
    answer = (body) => ({ body: JSON.stringify(reply(body.id, { value: null })) });
    const { invoke, listen, pageLoad } = await loadClient();
    const synced: unknown[] = [];
    listen("zivo://state-sync", (doc) => synced.push(doc));
    const stream = FakeEventSource.opened[0];
    const echo = (n: number, saves: object) => stream.push({ event: "zivo://state-sync", payload: { n }, saves });

    echo(0, {}); // nothing of this page outstanding: any echo counts
    const first = invoke("save_persisted_state", { next: {} as any }); // call 1
    const second = invoke("save_persisted_state", { next: {} as any }); // call 2
    echo(1, { [pageLoad]: 1 }); // older than the latest edit
    echo(2, { other: 7 }); // another page's save, before this page's latest was applied
    echo(3, { [pageLoad]: 2, other: 7 });
    echo(4, { other: 8 }); // after this page's latest: newer than the page's copy
    await Promise.all([first, second]);
    expect(synced).toEqual([{ n: 0 }, { n: 3 }, { n: 4 }]);
  });

  it("counts echoes again once the page's latest save has failed", async () => {
    answer = (body) => ({ body: JSON.stringify(reply(body.id, { error: "water_goal_ml: not a u32" })) });
    const { invoke, listen } = await loadClient();
    const synced: unknown[] = [];
    listen("zivo://state-sync", (doc) => synced.push(doc));
    const save = invoke("save_persisted_state", { next: {} as any });
    FakeEventSource.opened[0].push({ event: "zivo://state-sync", payload: { n: 1 }, saves: {} });
    await expect(save).rejects.toThrow("water_goal_ml");
    FakeEventSource.opened[0].push({ event: "zivo://state-sync", payload: { n: 2 }, saves: {} });
    expect(synced).toEqual([{ n: 2 }]);
  });

  it("swallows an emit the host cannot take", async () => {
    answer = () => new Error("Failed to fetch");
    const { emit } = await loadClient();
    await expect(emit("zivo://lyrics-offset-delta", 0.2)).resolves.toBeUndefined();
  });
});

describe("WebKitGTK desktop host", () => {
  let sent: string[];

  beforeEach(() => {
    sent = [];
    const postMessage = async (text: string) => {
      sent.push(text);
      const message = JSON.parse(text);
      if ("emit" in message) return null;
      if (message.cmd === "kill_process_by_pid") return JSON.stringify(reply(message.id, { error: "Access denied" }));
      return JSON.stringify(reply(message.id, { value: message.args }));
    };
    vi.stubGlobal("webkit", { messageHandlers: { zivo: { postMessage } } });
  });

  it("sends calls and emits as JSON text and reads the reply text", async () => {
    const { emit, invoke, pageLoad } = await loadClient();

    expect(await invoke("set_pinned_open", { pinned: true })).toEqual({ pinned: true });
    await expect(invoke("kill_process_by_pid", { pid: 1 })).rejects.toThrow("Access denied");
    await emit("zivo://lyrics-offset-delta", -0.2);

    expect(sent.map((t) => JSON.parse(t))).toEqual([
      { id: 1, cmd: "set_pinned_open", args: { pinned: true }, page: pageLoad },
      { id: 2, cmd: "kill_process_by_pid", args: { pid: 1 }, page: pageLoad },
      { emit: "zivo://lyrics-offset-delta", payload: -0.2 },
    ]);
  });

  it("receives events through window.__zivoDeliver", async () => {
    const { listen } = await loadClient();
    const hover = vi.fn();
    listen("zivo://hover", hover);
    globalThis.__zivoDeliver!(JSON.stringify({ event: "zivo://hover", payload: true }));
    expect(hover).toHaveBeenCalledWith(true);
  });
});

describe("WebView2 desktop host", () => {
  let sent: any[];
  let onMessage: (e: { data: unknown }) => void;

  beforeEach(() => {
    sent = [];
    vi.stubGlobal("chrome", {
      webview: {
        postMessage: (text: string) => sent.push(JSON.parse(text)),
        addEventListener: (_type: string, listener: typeof onMessage) => (onMessage = listener),
      },
    });
  });

  it("matches replies to calls by id, whatever their order and form", async () => {
    const { invoke, listen } = await loadClient();
    const media = vi.fn();
    listen("zivo://media", media);

    const version = invoke("get_app_version");
    const eco = invoke("get_eco_sleep");
    const kill = invoke("kill_process_by_pid", { pid: 9 });
    expect(sent.map((m) => m.id)).toEqual([1, 2, 3]);

    onMessage({ data: reply(3, { error: "Process not found" }) });
    onMessage({ data: { event: "zivo://media", payload: { has_session: false } } });
    onMessage({ data: JSON.stringify(reply(1, { value: "1.0.28" })) });
    onMessage({ data: reply(2, { value: true }) });

    await expect(kill).rejects.toThrow("Process not found");
    expect(await version).toBe("1.0.28");
    expect(await eco).toBe(true);
    expect(media).toHaveBeenCalledWith({ has_session: false });
  });
});
