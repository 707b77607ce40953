// The page's only way to the native half: invoke a command, listen to an event, emit an event.

import type { CommandArgsParam, CommandName, CommandResult } from "./commands";
import type { EventName, EventPayload } from "./events";
import { kSaveCommand, kStateSyncEvent, newPageLoadId, SaveEchoes } from "./saveEchoes";
import { detectTransport, parseMessage, type BridgeGlobals, type Transport } from "./transport";

export const kBadReply = "Zivo sent a reply the page cannot read";

type Handler = (payload: unknown) => void;

const listeners = new Map<string, Set<{ handler: Handler }>>();

/** Names this load of the page in every call, so the native side can keep its calls in order. */
export const pageLoad = newPageLoadId();
const saveEchoes = new SaveEchoes(pageLoad);

function deliver(raw: unknown): void {
  const message = parseMessage(raw);
  if (!message || typeof message.event !== "string") return;
  if (message.event === kStateSyncEvent && !saveEchoes.accepts(message.saves)) return;
  const entries = listeners.get(message.event);
  if (!entries) return;
  // A copy, so a handler may unsubscribe (itself or others) while the event is being handed out.
  for (const entry of [...entries]) {
    if (!entries.has(entry)) continue;
    try {
      entry.handler(message.payload);
    } catch (err) {
      // One faulty view must not starve the others; the error still surfaces in the console.
      queueMicrotask(() => {
        throw err;
      });
    }
  }
}

declare global {
  // eslint-disable-next-line no-var
  var __zivoDeliver: ((message: unknown) => void) | undefined;
}

// Defined before anything else so a host may push as soon as the page has loaded.
globalThis.__zivoDeliver = deliver;

const transport: Transport = detectTransport(globalThis as unknown as BridgeGlobals, deliver);
let nextId = 1;

/** "webkit", "webview2", "http", or "none" in a plain browser preview. */
export const transportKind = transport.kind;
export const insideZivo = transport.kind !== "none";

function settle(raw: unknown, id: number): unknown {
  const reply = parseMessage(raw);
  if (!reply || typeof reply.ok !== "boolean" || (reply.id !== undefined && reply.id !== id)) {
    throw new Error(kBadReply);
  }
  if (!reply.ok) {
    throw new Error(typeof reply.error === "string" ? reply.error : kBadReply);
  }
  return reply.value ?? null;
}

/** Runs a native command; rejects with an Error whose message is the native failure text. */
export async function invoke<C extends CommandName>(
  cmd: C,
  ...rest: CommandArgsParam<C>
): Promise<CommandResult<C>> {
  const id = nextId++;
  const saving = cmd === kSaveCommand;
  if (saving) saveEchoes.sent(id);
  try {
    const raw = await transport.call({ id, cmd, args: rest[0] ?? {}, page: pageLoad });
    return settle(raw, id) as CommandResult<C>;
  } catch (err) {
    if (saving) saveEchoes.failed(id);
    throw err;
  }
}

/** Subscribes to an event; the returned function unsubscribes (calling it again is harmless). */
export function listen<E extends EventName>(
  event: E,
  handler: (payload: EventPayload<E>) => void,
): () => void {
  const entry = { handler: handler as Handler };
  let entries = listeners.get(event);
  if (!entries) listeners.set(event, (entries = new Set()));
  entries.add(entry);
  return () => {
    entries.delete(entry);
  };
}

/** Sends an event to every window, this one included. */
export async function emit<E extends EventName>(event: E, payload: EventPayload<E>): Promise<void> {
  try {
    await transport.emit(event, payload);
  } catch {
    // Like the native bus, emitting never fails the emitter: a window that is gone has no one to tell.
  }
}
