// The six live bars' rules: one shared buffer of the latest "zivo://spectrum" bands per page, what
// each bar shows (the spectrum while it is fresh, else a shape drawn from the output peak), and how
// a bar's height eases toward its target. The component only draws what these return.

export const kBarCount = 6;
/** Bar n draws band kBarBands[n]: the two lowest bands swap so the row does not slope. */
export const kBarBands = [0, 2, 1, 3, 4, 5] as const;
/** Without a fresh spectrum each bar follows the peak scaled by its share of a typical mix. */
export const kPeakShape = [0.72, 0.94, 1, 0.88, 0.78, 0.64] as const;
export const kBarTickMs = 100;
/** A spectrum older than this is stale: the capture has stopped, the peak takes over. */
export const kSpectrumFreshMs = 500;
export const kBarRestScale = 0.16;
export const kInactiveOpacity = 0.32;
/** A bar is redrawn only when it moved at least this much. */
export const kRedrawStep = 0.015;
const kRiseRate = 38;
const kFallRate = 11;

export interface SpectrumBuffer {
  bands: number[];
  /** When the last payload arrived (ms on the caller's clock); null before the first. */
  arrivedAt: number | null;
}

/** One per page: every bar component reads the same buffer. */
export const pageSpectrum: SpectrumBuffer = { bands: [0, 0, 0, 0, 0, 0], arrivedAt: null };

function unit(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? Math.min(1, Math.max(0, value)) : 0;
}

/**
 * Takes a "zivo://spectrum" payload into the buffer. Anything but an array of at least six entries
 * is ignored; entries that are not numbers count as 0. Returns whether it was taken.
 */
export function takeSpectrum(buffer: SpectrumBuffer, payload: unknown, now: number): boolean {
  if (!Array.isArray(payload) || payload.length < kBarCount) return false;
  for (let i = 0; i < kBarCount; i++) buffer.bands[i] = unit(payload[i]);
  buffer.arrivedAt = now;
  return true;
}

/** What bar n shows now, 0..1. */
export function barInput(n: number, buffer: SpectrumBuffer, peak: number, now: number): number {
  const fresh = buffer.arrivedAt !== null && now - buffer.arrivedAt < kSpectrumFreshMs;
  return fresh ? buffer.bands[kBarBands[n]] : unit(peak) * kPeakShape[n];
}

export function barTarget(input: number): number {
  return Math.min(1, Math.max(kBarRestScale, kBarRestScale + (1 - kBarRestScale) * input));
}

/** Seconds since the last step, kept within 0.04..0.12 so a stalled timer does not jump. */
export function stepSeconds(elapsedMs: number): number {
  return Math.min(0.12, Math.max(0.04, elapsedMs / 1000));
}

/** Moves a height toward its target: quickly up, slower down. */
export function easeHeight(height: number, target: number, dt: number): number {
  const rate = target > height ? kRiseRate : kFallRate;
  return height + (target - height) * (1 - Math.exp(-rate * dt));
}

export function needsRedraw(height: number, drawn: number): boolean {
  return Math.abs(height - drawn) >= kRedrawStep;
}

export function barOpacity(height: number): number {
  return 0.58 + 0.42 * height;
}

/** Album colours as "r, g, b" texts (the media card's palette). */
export interface AlbumColours {
  primary: string;
  secondary: string;
}

export interface BarPaint {
  background: string;
  glow: string;
}

function rgbOf(text: string): [number, number, number] | null {
  const parts = text.split(",").map((p) => Number(p.trim()));
  return parts.length === 3 && parts.every((p) => Number.isFinite(p)) ? [parts[0], parts[1], parts[2]] : null;
}

function mix(from: [number, number, number], to: [number, number, number], t: number): string {
  return `rgb(${from.map((c, i) => Math.round(c + (to[i] - c) * t)).join(", ")})`;
}

/**
 * Bar n's colours: with album colours a vertical gradient from the colour t of the way from primary
 * to secondary down to the colour t/2 of the way back (t = n/5) and a glow of the nearer colour;
 * without, the accent fading toward white.
 */
export function barPaint(n: number, album: AlbumColours | null, accent: string): BarPaint {
  const primary = album ? rgbOf(album.primary) : null;
  const secondary = album ? rgbOf(album.secondary) : null;
  if (primary && secondary) {
    const t = n / (kBarCount - 1);
    const glow = t < 0.5 ? primary : secondary;
    return {
      background: `linear-gradient(to bottom, ${mix(primary, secondary, t)}, ${mix(secondary, primary, t / 2)})`,
      glow: `0 0 7px rgb(${glow.join(", ")} / 55%)`,
    };
  }
  return {
    background: `linear-gradient(to bottom, ${accent}, color-mix(in srgb, ${accent}, white 72%))`,
    glow: `0 0 7px color-mix(in srgb, ${accent} 40%, transparent)`,
  };
}
