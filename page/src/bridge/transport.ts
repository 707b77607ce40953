// The four ways a page can reach the native half. Each host injects its object before any page
// script runs, so detection happens once, when the bridge is first imported.

import { windowLabel } from "../windowLabel";
import { forwardFileDrops } from "./fileDrop";

export type TransportKind = "webkit" | "webview2" | "http" | "none";

export interface CallMessage {
  /** Rises with every call of this page load. */
  id: number;
  cmd: string;
  args: object;
  /** This load of the page (see saveEchoes.ts). */
  page: string;
}

/** Anything the native side pushes: event messages, and for WebView2 also replies. */
export type Deliver = (message: unknown) => void;

export interface Transport {
  readonly kind: TransportKind;
  /** Resolves with the raw reply (text or object); the client checks it. */
  call(message: CallMessage): Promise<unknown>;
  emit(event: string, payload: unknown): Promise<void>;
}

export const kNotRunning = "Zivo is not running";
export const kUnreachable = "Zivo is not reachable";

interface WebKitHandler {
  postMessage(text: string): Promise<unknown>;
}

interface WebView2 {
  postMessage(message: unknown): void;
  postMessageWithAdditionalObjects?(message: unknown, objects: unknown): void;
  addEventListener(type: "message", listener: (e: { data: unknown }) => void): void;
}

interface HostMarker {
  transport?: string;
  label?: string;
}

export interface BridgeGlobals {
  webkit?: { messageHandlers?: { zivo?: WebKitHandler } };
  chrome?: { webview?: WebView2 };
  __ZIVO_HOST__?: HostMarker;
  location?: { search: string };
}

/** Text or an already parsed object; null for anything else. */
export function parseMessage(data: unknown): Record<string, unknown> | null {
  let value = data;
  if (typeof data === "string") {
    try {
      value = JSON.parse(data);
    } catch {
      return null;
    }
  }
  return typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;
}

export function detectTransport(globals: BridgeGlobals, deliver: Deliver): Transport {
  const webkit = globals.webkit?.messageHandlers?.zivo;
  if (webkit) return webkitTransport(webkit);
  const webview = globals.chrome?.webview;
  if (webview) return webview2Transport(webview, deliver);
  const host = globals.__ZIVO_HOST__;
  if (host?.transport === "http") {
    return httpTransport(host.label || windowLabel(globals.location?.search ?? ""), deliver);
  }
  return previewTransport(deliver);
}

function webkitTransport(handler: WebKitHandler): Transport {
  // Events arrive through window.__zivoDeliver, which the client always defines.
  return {
    kind: "webkit",
    call: (message) => handler.postMessage(JSON.stringify(message)),
    emit: async (event, payload) => {
      await handler.postMessage(JSON.stringify({ emit: event, payload }));
    },
  };
}

function webview2Transport(webview: WebView2, deliver: Deliver): Transport {
  // Replies share the message channel with events, so calls wait here by id.
  const pending = new Map<number, (reply: unknown) => void>();
  webview.addEventListener("message", (e) => {
    const message = parseMessage(e.data);
    if (message && typeof message.id === "number" && "ok" in message) {
      const resolve = pending.get(message.id);
      pending.delete(message.id);
      resolve?.(message);
    } else if (message) {
      deliver(message);
    }
  });
  if (typeof document !== "undefined") forwardFileDrops(webview, document);
  return {
    kind: "webview2",
    call: (message) =>
      new Promise((resolve) => {
        pending.set(message.id, resolve);
        webview.postMessage(JSON.stringify(message));
      }),
    emit: async (event, payload) => {
      webview.postMessage(JSON.stringify({ emit: event, payload }));
    },
  };
}

const kStreamWaitMs = 3000;

function httpTransport(label: string, deliver: Deliver): Transport {
  // Every URL stays relative: the page is served under a per-run secret path prefix.
  const post = (path: string, body: object) =>
    fetch(path, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });

  const events = new EventSource("bridge/events?label=" + encodeURIComponent(label));
  events.onmessage = (e: MessageEvent) => deliver(e.data);
  // Calls wait for the event stream, so that no event sent after a reply (a state-sync after a
  // save, say) can slip past a page whose stream is still connecting. A host that never answers
  // the stream does not hold the calls for long.
  const streamOpen = new Promise<void>((resolve) => {
    events.addEventListener("open", () => resolve(), { once: true });
    events.addEventListener("error", () => resolve(), { once: true });
    setTimeout(resolve, kStreamWaitMs);
  });

  return {
    kind: "http",
    call: async (message) => {
      await streamOpen;
      let response: Response;
      try {
        response = await post("bridge/call", { ...message, label });
      } catch {
        throw new Error(kUnreachable);
      }
      const text = await response.text();
      const reply = parseMessage(text);
      // A refused request (wrong token, bad body) has no reply object, only a status.
      if (!reply && !response.ok) throw new Error(`${kUnreachable} (HTTP ${response.status})`);
      return reply ?? text;
    },
    emit: async (event, payload) => {
      await post("bridge/emit", { emit: event, payload, label });
    },
  };
}

function previewTransport(deliver: Deliver): Transport {
  // A plain browser: commands cannot run, but events still reach this page's own listeners.
  return {
    kind: "none",
    call: () => Promise.reject(new Error(kNotRunning)),
    emit: async (event, payload) => deliver({ event, payload }),
  };
}
