// Moves the pill's box (width, height, bottom radius) to its target with the theme's motion
// preset. Frames write the element's style directly: no re-render per frame.

import { useLayoutEffect, useRef } from "preact/hooks";
import type { MotionPreset } from "../themeVars";
import { easeOutTween, springAtRest, stepSpring, type SpringState } from "./spring";

export interface Box {
  width: number;
  height: number;
  radius: number;
}

const kKeys = ["width", "height", "radius"] as const;

function paint(el: HTMLElement, b: Box): void {
  el.style.width = `${b.width}px`;
  el.style.height = `${b.height}px`;
  const r = `${Math.max(0, b.radius)}px`;
  el.style.borderBottomLeftRadius = r;
  el.style.borderBottomRightRadius = r;
}

export function useSpringBox(ref: { current: HTMLElement | null }, target: Box, preset: MotionPreset): void {
  const springs = useRef<Record<(typeof kKeys)[number], SpringState> | null>(null);
  const frame = useRef(0);

  // Layout effect: the first size must be on the element before the first paint.
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    if (!springs.current) {
      springs.current = {
        width: { value: target.width, velocity: 0 },
        height: { value: target.height, velocity: 0 },
        radius: { value: target.radius, velocity: 0 },
      };
      paint(el, target);
      return;
    }
    cancelAnimationFrame(frame.current);
    const s = springs.current;
    const start = performance.now();
    const from = { width: s.width.value, height: s.height.value, radius: s.radius.value };
    let last = start;
    const tick = (now: number) => {
      const dt = (now - last) / 1000;
      last = now;
      let resting = true;
      for (const k of kKeys) {
        if (preset.kind === "tween") {
          const t = (now - start) / (preset.durationS * 1000);
          s[k] = { value: easeOutTween(from[k], target[k], t), velocity: 0 };
          if (t < 1) resting = false;
        } else {
          s[k] = stepSpring(s[k], target[k], dt, preset);
          if (springAtRest(s[k], target[k])) s[k] = { value: target[k], velocity: 0 };
          else resting = false;
        }
      }
      paint(el, { width: s.width.value, height: s.height.value, radius: s.radius.value });
      if (!resting) frame.current = requestAnimationFrame(tick);
    };
    frame.current = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame.current);
  }, [target.width, target.height, target.radius, preset.kind]);
}
