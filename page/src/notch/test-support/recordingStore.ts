// Helpers for view tests: a store that records what the views ask of it, and a fresh DOM root
// per test that is unmounted afterwards.

import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach } from "vitest";
import { initialNotchState, type NotchActions, type NotchState, type NotchStore } from "../store";

/** A loaded page state with `patch` laid over it, and actions that only note their calls ("name(args)"). */
export function recordingStore(patch: Partial<NotchState> = {}): { store: NotchStore; calls: string[] } {
  const calls: string[] = [];
  const actions = new Proxy({} as NotchActions, {
    get: (_t, name: string) => (...args: unknown[]) => {
      calls.push(`${name}(${args.map((a) => JSON.stringify(a)).join(",")})`);
    },
  });
  const state: NotchState = { ...initialNotchState(true), loaded: true, ...patch };
  return { store: { state, actions }, calls };
}

/** Registers a DOM root that each test of the file renders into; `dom.root` is the current one. */
export function testRoot(): { readonly root: HTMLElement } {
  let root: HTMLElement | null = null;
  beforeEach(() => {
    root = document.createElement("div");
    document.body.append(root);
  });
  afterEach(async () => {
    const done = root!;
    await act(() => render(null, done));
    done.remove();
  });
  return {
    get root() {
      return root!;
    },
  };
}
