// The seam between the notch page's controller and its features. A feature module subscribes to
// its events and reacts through this context, so store.ts only composes features and each
// feature's event handling lives beside its tab.

import type { CommandArgsParam, CommandName, CommandResult } from "../bridge/commands";
import type { EventName, EventPayload } from "../bridge/events";
import type { NotchActions, NotchState } from "./store";
import type { PillShape } from "./pillShape";

export interface FeatureContext {
  /** The page state now (read it again after any await: it is replaced, never mutated). */
  readonly state: NotchState;
  /** The pill's current shape, for features that only re-render while it shows them. */
  readonly shape: PillShape;
  readonly insideShell: boolean;
  readonly actions: NotchActions;
  /** Changes page state and re-renders. */
  commit(patch: Partial<NotchState>): void;
  /** Changes page state without a re-render (for values nothing on screen shows right now). */
  assign(patch: Partial<NotchState>): void;
  /** Fire and forget: inside the shell only; a failure keeps the previous values. */
  call<C extends CommandName>(cmd: C, ...rest: CommandArgsParam<C>): void;
  /** A native call whose answer matters; rejects outside the shell. */
  invoke<C extends CommandName>(cmd: C, ...rest: CommandArgsParam<C>): Promise<CommandResult<C>>;
  /** Subscribes until the page stops. */
  listen<E extends EventName>(event: E, handler: (payload: EventPayload<E>) => void): void;
  /** Page to page: inside the shell only; a failure is ignored. */
  emit<E extends EventName>(event: E, payload: EventPayload<E>): void;
  /** Runs after every state change until the page stops (keep it cheap; commit only on change). */
  watch(handler: () => void): void;
  /** The page stopped: a feature's own timers end. */
  readonly stopped: boolean;
}

/** A feature's wiring: runs once when the page starts. */
export type NotchFeature = (ctx: FeatureContext) => void;
