// A damped spring for the pill's size changes, stepped by requestAnimationFrame. Pure: the
// caller owns the clock, so tests can step it without a browser.

export interface SpringConfig {
  stiffness: number;
  damping: number;
  mass: number;
}

export interface SpringState {
  value: number;
  velocity: number;
}

/** Frames can stall (a hidden window, a busy core); longer gaps are integrated as this much. */
const kMaxFrameS = 0.064;
/** Small fixed steps keep the stiff presets stable whatever the frame rate. */
const kStepS = 1 / 240;
/** Closer than this (in pixels, and pixels per second) the spring counts as at rest. */
const kRestDelta = 0.01;
const kRestSpeed = 0.05;

/** Advances the spring towards `target` by `dtS` seconds (semi-implicit Euler in fixed steps). */
export function stepSpring(s: SpringState, target: number, dtS: number, c: SpringConfig): SpringState {
  let { value, velocity } = s;
  let left = Math.min(Math.max(dtS, 0), kMaxFrameS);
  while (left > 1e-9) {
    const h = Math.min(kStepS, left);
    const force = -c.stiffness * (value - target) - c.damping * velocity;
    velocity += (force / c.mass) * h;
    value += velocity * h;
    left -= h;
  }
  return { value, velocity };
}

export function springAtRest(s: SpringState, target: number): boolean {
  return Math.abs(s.value - target) < kRestDelta && Math.abs(s.velocity) < kRestSpeed;
}

/** The "reduced" preset: a short ease-out from `from` to `to`; `t` is the elapsed fraction. */
export function easeOutTween(from: number, to: number, t: number): number {
  const k = Math.min(1, Math.max(0, t));
  return from + (to - from) * (1 - (1 - k) * (1 - k) * (1 - k));
}
