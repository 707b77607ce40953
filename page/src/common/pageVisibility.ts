// A window that is hidden (the notch asleep, the desktop host's window unmapped) shows nothing:
// its page timers stop until it shows again. One document listener serves every timer.

type VisibilityListener = (hidden: boolean) => void;

const listeners = new Set<VisibilityListener>();
let lastHidden = false;

/** True while the page's window is hidden. */
export function pageHidden(): boolean {
  return typeof document !== "undefined" && document.visibilityState === "hidden";
}

function onChange(): void {
  const hidden = pageHidden();
  // Hosts may send the same state twice; a timer must not start twice.
  if (hidden === lastHidden) return;
  lastHidden = hidden;
  document.documentElement.classList.toggle("zivo-page-hidden", hidden);
  for (const listener of [...listeners]) listener(hidden);
}

/** Calls `listener` on every change between hidden and shown until the returned function is called. */
export function onPageVisibility(listener: VisibilityListener): () => void {
  if (typeof document === "undefined") return () => undefined;
  if (listeners.size === 0) {
    lastHidden = pageHidden();
    document.documentElement.classList.toggle("zivo-page-hidden", lastHidden);
    document.addEventListener("visibilitychange", onChange);
  }
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0) document.removeEventListener("visibilitychange", onChange);
  };
}

/**
 * Runs `start` while the page is shown: now when it is, and again each time the page shows after
 * being hidden. `start` returns its own stop, called when the page hides and by the returned
 * function. A timer restarted this way should bring what it shows up to date at once.
 */
export function whileVisible(start: () => (() => void) | void): () => void {
  let stop: (() => void) | void = pageHidden() ? undefined : start();
  let running = !pageHidden();
  const off = onPageVisibility((hidden) => {
    if (hidden && running) {
      running = false;
      stop?.();
      stop = undefined;
    } else if (!hidden && !running) {
      running = true;
      stop = start();
    }
  });
  return () => {
    off();
    if (running) stop?.();
    running = false;
    stop = undefined;
  };
}

/** `setInterval` while the page is shown; on showing again `tick` runs at once, then every `ms`. */
export function visibleInterval(tick: () => void, ms: number): () => void {
  // Created while hidden, the first start is already a showing again.
  let catchUp = pageHidden();
  return whileVisible(() => {
    if (catchUp) tick();
    catchUp = true;
    const timer = setInterval(tick, ms);
    return () => clearInterval(timer);
  });
}
