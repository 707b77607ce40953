// Six live bars that move with the sound: the pill shows them while music plays, and the media
// card's source chip uses the same component. They animate on their own 100 ms timer straight on
// the DOM, so the bands arriving eight times a second never re-render the page.

import { useEffect, useRef } from "preact/hooks";
import { whileVisible } from "../../../common/pageVisibility";
import {
  barInput,
  barOpacity,
  barPaint,
  barTarget,
  easeHeight,
  kBarBands,
  kBarCount,
  kBarRestScale,
  kBarTickMs,
  kInactiveOpacity,
  needsRedraw,
  pageSpectrum,
  stepSeconds,
  type AlbumColours,
  type SpectrumBuffer,
} from "./liveBars";
import "./liveBars.css";

export interface LiveBarsProps {
  /** The audio state's `output_peak`, which the bars follow while no fresh spectrum arrives. */
  peak: number;
  /** Media is playing: the bars move; otherwise they rest, grey. */
  active: boolean;
  /** A CSS colour; the theme's accent by default. */
  accent?: string;
  album?: AlbumColours | null;
  class?: string;
  /** The page's shared spectrum unless a test hands in its own. */
  buffer?: SpectrumBuffer;
}

export function LiveBars({ peak, active, accent = "var(--zivo-accent)", album = null, class: cls, buffer = pageSpectrum }: LiveBarsProps) {
  const bars = useRef<Array<HTMLSpanElement | null>>([]);
  const peakNow = useRef(peak);
  peakNow.current = peak;

  useEffect(() => {
    if (!active) return;
    const heights: number[] = new Array(kBarCount).fill(kBarRestScale);
    const drawn: number[] = new Array(kBarCount).fill(-1);
    let last = 0;
    const step = () => {
      const now = Date.now();
      const dt = stepSeconds(now - last);
      last = now;
      for (let n = 0; n < kBarCount; n++) {
        heights[n] = easeHeight(heights[n], barTarget(barInput(n, buffer, peakNow.current, now)), dt);
        const bar = bars.current[n];
        if (!bar || !needsRedraw(heights[n], drawn[n])) continue;
        drawn[n] = heights[n];
        bar.style.transform = `scaleY(${heights[n].toFixed(3)})`;
        bar.style.opacity = barOpacity(heights[n]).toFixed(3);
      }
    };
    // A hidden pill (full screen, gaming) moves no bars; on showing they start from the sound of now.
    return whileVisible(() => {
      last = Date.now();
      step();
      const timer = setInterval(step, kBarTickMs);
      return () => clearInterval(timer);
    });
  }, [active, buffer]);

  return (
    <span class={`zivo-live-bars${active ? "" : " zivo-live-bars-idle"}${cls ? ` ${cls}` : ""}`} aria-hidden="true" data-testid="live-bars">
      {kBarBands.map((_, n) => {
        const paint = barPaint(n, album, accent);
        return (
          <span
            key={n}
            ref={(el) => {
              bars.current[n] = el;
            }}
            style={
              active
                ? { background: paint.background, boxShadow: paint.glow }
                : { transform: `scaleY(${kBarRestScale})`, opacity: kInactiveOpacity }
            }
          />
        );
      })}
    </span>
  );
}
