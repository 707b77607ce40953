// Two album colours from the cover art: the most vivid mid-bright pixel of a 16 × 16 sample, a
// second one far enough from it, both lifted so they glow on the black pill.

import type { AlbumColors } from "./lyricsModel";

type Rgb = [number, number, number];

const kFallbackPrimary: Rgb = [34, 197, 94];
const kSample = 16;

function luma([r, g, b]: Rgb): number {
  return 0.299 * r + 0.587 * g + 0.114 * b;
}

function lift(c: Rgb, threshold: number): Rgb {
  const y = luma(c);
  if (y >= threshold) return c;
  const k = (threshold + 8) / Math.max(y, 22);
  return c.map((v) => Math.min(242, Math.round(v * k))) as Rgb;
}

function distance(a: Rgb, b: Rgb): number {
  return Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

const text = (c: Rgb) => c.join(", ");

/** The palette of RGBA pixel data (any number of pixels). */
export function paletteFromPixels(data: ArrayLike<number>): AlbumColors {
  const candidates: { rgb: Rgb; score: number }[] = [];
  const sum = [0, 0, 0];
  let counted = 0;
  for (let i = 0; i + 3 < data.length; i += 4) {
    if (data[i + 3] < 180) continue;
    const rgb: Rgb = [data[i], data[i + 1], data[i + 2]];
    sum[0] += rgb[0];
    sum[1] += rgb[1];
    sum[2] += rgb[2];
    counted++;
    const y = luma(rgb);
    const max = Math.max(...rgb);
    const s = max === 0 ? 0 : (max - Math.min(...rgb)) / max;
    if (y >= 28 && y <= 234) candidates.push({ rgb, score: 1.55 * s + 0.55 * (1 - Math.abs(y - 140) / 140) });
  }
  // Array.prototype.sort is stable: ties keep pixel order.
  candidates.sort((a, b) => b.score - a.score);
  const primaryRaw: Rgb = candidates[0]?.rgb ?? (counted > 0 ? (sum.map((v) => Math.round(v / counted)) as Rgb) : kFallbackPrimary);
  const secondaryRaw = candidates.find((c) => distance(c.rgb, primaryRaw) >= 68)?.rgb ?? null;
  const primary = lift(primaryRaw, 102);
  const secondary: Rgb = secondaryRaw
    ? lift(secondaryRaw, 112)
    : [
        Math.min(250, Math.round(0.78 * primary[0] + 70)),
        Math.min(250, Math.round(0.92 * primary[1] + 52)),
        Math.min(250, Math.round(1.08 * primary[2] + 56)),
      ];
  return { primaryRgb: text(primary), secondaryRgb: text(secondary) };
}

const cache = new Map<string, AlbumColors>();

function loadImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.crossOrigin = "anonymous";
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error("image failed to load"));
    img.src = url;
  });
}

/** The colours of the image under `key`; null without a URL or on any failure (not cached). */
export async function albumPalette(key: string, url: string | null | undefined): Promise<AlbumColors | null> {
  if (!url) return null;
  const cached = cache.get(key);
  if (cached) return cached;
  try {
    const img = await loadImage(url);
    const canvas = document.createElement("canvas");
    canvas.width = kSample;
    canvas.height = kSample;
    const ctx = canvas.getContext("2d", { willReadFrequently: true });
    if (!ctx) return null;
    ctx.drawImage(img, 0, 0, kSample, kSample);
    const colors = paletteFromPixels(ctx.getImageData(0, 0, kSample, kSample).data);
    cache.set(key, colors);
    return colors;
  } catch {
    return null;
  }
}
