// Loads a view's module on first render and draws nothing until it is there, so code that is not
// needed at rest stays out of the initial bundle.

import type { ComponentType } from "preact";
import { useEffect, useState } from "preact/hooks";

export function lazyView<P extends object>(load: () => Promise<ComponentType<P>>): ComponentType<P> & { preload(): Promise<ComponentType<P>> } {
  let loaded: ComponentType<P> | null = null;
  let pending: Promise<ComponentType<P>> | null = null;
  const preload = () => {
    pending ??= load().then((c) => (loaded = c));
    // A failed load (a stale bundle) may be retried on the next render.
    pending.catch(() => (pending = null));
    return pending;
  };
  function LazyView(props: P) {
    const [view, setView] = useState<ComponentType<P> | null>(() => loaded);
    useEffect(() => {
      if (view) return;
      let live = true;
      preload().then((c) => live && setView(() => c), () => undefined);
      return () => {
        live = false;
      };
    }, [view]);
    const View = view;
    return View ? <View {...props} /> : null;
  }
  return Object.assign(LazyView, { preload });
}
