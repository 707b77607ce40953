// The browser host's test hooks (started with --test-hooks): the overlay watcher reads this
// scripted pointer, keyboard and foreground window instead of the real ones. Screen coordinates are
// physical pixels of a 1920 x 1080 screen at scale 1.

import type { Page } from "@playwright/test";
import type { ZivoHost } from "./zivoHost";

export interface Point {
  x: number;
  y: number;
}

async function post(host: ZivoHost, route: string, body: unknown): Promise<void> {
  const res = await fetch(host.base + route, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  if (res.status !== 204) throw new Error(`${route} answered ${res.status}: ${await res.text()}`);
}

/** Moves the pointer; null makes reading it fail. */
export function setPointer(host: ZivoHost, at: Point | null): Promise<void> {
  return post(host, "test/pointer", at);
}

/** Keys left out keep their state. */
export function setKeys(host: ZivoHost, keys: { alt?: boolean; g?: boolean; left_button?: boolean }): Promise<void> {
  return post(host, "test/keys", keys);
}

/** A foreign window in front, or null for none. */
export function setForeground(
  host: ZivoHost,
  front: { process_name?: string; full_screen?: boolean; zoomed?: boolean } | null,
): Promise<void> {
  return post(host, "test/foreground", front);
}

/** Resolves once the overlay watcher has read the input twice more: it has seen what was set before. */
export async function watcherTicks(host: ZivoHost): Promise<void> {
  const reads = async () => (await debugWindows(host)).input?.reads ?? 0;
  const start = await reads();
  for (let i = 0; i < 500; i++) {
    if ((await reads()) >= start + 2) return;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  throw new Error("the overlay watcher stopped reading its input");
}

export interface WindowRecord {
  label: string;
  visible: boolean;
  attached: boolean;
  x: number;
  y: number;
  width: number;
  height: number;
  click_through: boolean;
  focusable: boolean;
  asleep: boolean;
}

export interface PillRecord {
  shown: boolean;
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface DebugWindows {
  windows: WindowRecord[];
  app: Record<string, any>;
  pill: { notch: PillRecord; taskbar: PillRecord };
  /** Only with --test-hooks. */
  input?: { reads: number; [key: string]: unknown };
}

export async function debugWindows(host: ZivoHost): Promise<DebugWindows> {
  const res = await fetch(host.base + "debug/windows");
  return (await res.json()) as DebugWindows;
}

export async function notchWindow(host: ZivoHost): Promise<WindowRecord | undefined> {
  return (await debugWindows(host)).windows.find((w) => w.label === "main");
}

/**
 * Keeps every bridge message the page's event stream receives in window.__zivoEvents, whatever the
 * page itself does with them. Call before page.goto.
 */
export async function recordPageEvents(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const w = window as unknown as { __zivoEvents: unknown[]; EventSource: typeof EventSource };
    w.__zivoEvents = [];
    const Native = w.EventSource;
    w.EventSource = class extends Native {
      constructor(url: string | URL, init?: EventSourceInit) {
        super(url, init);
        this.addEventListener("message", (e) => {
          try {
            w.__zivoEvents.push(JSON.parse((e as MessageEvent).data));
          } catch {
            // Not a bridge message.
          }
        });
      }
    };
  });
}

/** Payloads of `event` the page has received so far, oldest first. */
export function pageEvents(page: Page, event: string): Promise<unknown[]> {
  return page.evaluate(
    (name) =>
      ((window as unknown as { __zivoEvents: { event?: string; payload?: unknown }[] }).__zivoEvents ?? [])
        .filter((m) => m.event === name)
        .map((m) => m.payload),
    event,
  );
}
