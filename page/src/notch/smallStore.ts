// A tiny observable value for a feature's page state that lives outside the document (the weather
// snapshot, the update check's progress), shared by its tab and its home widget.

import { useEffect, useState } from "preact/hooks";

export interface SmallStore<T extends object> {
  get(): T;
  set(patch: Partial<T>): void;
  subscribe(listener: () => void): () => void;
}

export function smallStore<T extends object>(initial: T): SmallStore<T> {
  let value = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => value,
    set(patch) {
      value = { ...value, ...patch };
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** The store's value, re-rendering the component when it changes. */
export function useSmallStore<T extends object>(store: SmallStore<T>): T {
  const [, bump] = useState(0);
  const rendered = store.get();
  useEffect(() => {
    const stop = store.subscribe(() => bump((n) => n + 1));
    // A change between the render and this effect would otherwise go unseen until the next one.
    if (store.get() !== rendered) bump((n) => n + 1);
    return stop;
  }, [store]);
  return rendered;
}
