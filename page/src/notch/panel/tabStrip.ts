// Rules of the panel's tab strip that do not need a DOM: label fitting, the header wheel that
// steps through tabs, the strip's own wheel scrolling and the recentring of the active button.

/** The active button's label never grows past this width. */
export const kMaxLabelPx = 78;
const kEllipsis = "…";

/**
 * The longest prefix of `text` (plus an ellipsis) whose measured width fits in `maxPx`.
 * The whole text is kept when it fits; a label that cannot fit one character shows the ellipsis.
 */
export function fitLabel(text: string, measure: (s: string) => number, maxPx = kMaxLabelPx): string {
  if (measure(text) <= maxPx) return text;
  const chars = [...text];
  let lo = 0;
  let hi = chars.length - 1;
  // Largest n with measure(prefix(n) + "…") <= maxPx; widths grow with n.
  while (lo < hi) {
    const mid = Math.ceil((lo + hi) / 2);
    if (measure(chars.slice(0, mid).join("").trimEnd() + kEllipsis) <= maxPx) lo = mid;
    else hi = mid - 1;
  }
  return chars.slice(0, lo).join("").trimEnd() + kEllipsis;
}

/** Pixels per line or page when a wheel reports in those units (Firefox, some mice on Linux). */
export function wheelPixels(delta: number, deltaMode: number, pagePx = 400): number {
  if (deltaMode === 1) return delta * 16;
  if (deltaMode === 2) return delta * pagePx;
  return delta;
}

/** A vertical wheel over the strip scrolls it sideways, damped. */
export const kStripWheelFactor = 0.8;

export function stripScrollAfterWheel(scrollLeft: number, deltaYPx: number, maxScroll: number): number {
  return Math.min(Math.max(0, maxScroll), Math.max(0, scrollLeft + kStripWheelFactor * deltaYPx));
}

/** The scroll offset that puts a button's centre in the middle of the strip, kept in range. */
export function centredScrollLeft(buttonLeft: number, buttonWidth: number, viewportWidth: number, scrollWidth: number): number {
  const max = Math.max(0, scrollWidth - viewportWidth);
  return Math.min(max, Math.max(0, Math.round(buttonLeft + buttonWidth / 2 - viewportWidth / 2)));
}

/**
 * Turns a stream of vertical wheel deltas over the header into tab steps: one step per mouse
 * notch, while the many small deltas of a touchpad add up to a notch before they count. A pause
 * forgets a partial gesture so a stray nudge later does not finish it.
 */
export class WheelStepper {
  private sum = 0;
  private lastAt = -Infinity;

  constructor(
    private readonly thresholdPx = 40,
    private readonly idleResetMs = 260,
  ) {}

  /** +1 (down: next), −1 (up: previous) or 0 (not yet). */
  push(deltaYPx: number, now: number): 1 | -1 | 0 {
    if (now - this.lastAt > this.idleResetMs || Math.sign(deltaYPx) !== Math.sign(this.sum)) this.sum = 0;
    this.lastAt = now;
    this.sum += deltaYPx;
    if (Math.abs(this.sum) < this.thresholdPx) return 0;
    const step = this.sum > 0 ? 1 : -1;
    this.sum = 0;
    return step;
  }
}
