// The strip's scrolling physics: eased wheel scrolling, a drag that glides on, and the indicator.

export const kDragStartPx = 6;
/** Clicks right after a drag are the drag's release, not a launch. */
export const kClickQuietMs = 60;

const kWheelGain = 1.15;
const kEase = 0.2;
const kEaseStop = 0.6;
const kGlideMax = 28;
const kGlideMin = 0.6;
const kGlideDecay = 0.91;
const kGlideStop = 0.35;

export function canScroll(windows: number, contentWidth: number, viewportWidth: number): boolean {
  return windows > 5 || contentWidth - viewportWidth > 2;
}

function clamp(v: number, max: number): number {
  return Math.min(Math.max(v, 0), Math.max(max, 0));
}

/** The new scroll target after a wheel event: the larger of the two deltas counts. */
export function wheelTarget(target: number, dx: number, dy: number, max: number): number {
  const delta = Math.abs(dx) > Math.abs(dy) ? dx : dy;
  return clamp(target + delta * kWheelGain, max);
}

/** One animation frame towards the target; null when close enough to stop there. */
export function easeStep(position: number, target: number): number | null {
  const left = target - position;
  return Math.abs(left) < kEaseStop ? null : position + left * kEase;
}

/** The glide a drag leaves behind, in pixels per 16 ms; 0 for none. */
export function releaseVelocity(velocity: number): number {
  return Math.abs(velocity) > kGlideMin ? Math.min(kGlideMax, Math.max(-kGlideMax, velocity)) : 0;
}

/** One glide frame: the new position and velocity, or null when it stops. */
export function glideStep(position: number, velocity: number, max: number): { position: number; velocity: number } | null {
  const next = clamp(position + velocity, max);
  const slower = velocity * kGlideDecay;
  if (next === position || Math.abs(slower) < kGlideStop) return next === position ? null : { position: next, velocity: 0 };
  return { position: next, velocity: slower };
}

/** Thumb width and offset of the 2-pixel indicator, in percent of the track. */
export function scrollThumb(viewport: number, content: number, scrollLeft: number): { width: number; offset: number } {
  const width = content > 0 ? Math.min(100, Math.max(18, (viewport / content) * 100)) : 100;
  const range = content - viewport;
  const fraction = range > 0 ? Math.min(1, Math.max(0, scrollLeft / range)) : 0;
  return { width, offset: fraction * (100 - width) };
}
