// The scrolling lyric list of the media tab and the floating card: the current line kept in the
// middle (18 % of the way per frame), held for 2.2 s after the user scrolls, a click seeks.

import { useEffect, useRef, useState } from "preact/hooks";
import type { LyricLine } from "../../../bridge/records";
import { centredScrollTop, kScrollHoldMs, scrollStep } from "./lyricsModel";

export interface LyricsListProps {
  lines: readonly LyricLine[];
  index: number;
  synced: boolean;
  onSeek(secs: number): void;
  /** Opacity of the lines next to the current one (within `nearRange`) and of the others. */
  near: number;
  far: number;
  nearRange: number;
  class?: string;
  /** Tells the owner when the hold starts and ends (the card shows its "Sync" button). */
  onHeldChange?(held: boolean): void;
  /** Bumped by the owner to clear the hold ("Sync"). */
  recentre?: number;
  empty: string;
}

export function LyricsList(props: LyricsListProps) {
  const { lines, index } = props;
  const list = useRef<HTMLDivElement>(null);
  const [held, setHeld] = useState(false);
  const holdTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const hold = () => {
    clearTimeout(holdTimer.current);
    setHeld(true);
    holdTimer.current = setTimeout(() => setHeld(false), kScrollHoldMs);
  };
  useEffect(() => () => clearTimeout(holdTimer.current), []);
  useEffect(() => props.onHeldChange?.(held), [held]);
  useEffect(() => {
    if (props.recentre === undefined) return;
    clearTimeout(holdTimer.current);
    setHeld(false);
  }, [props.recentre]);

  useEffect(() => {
    const el = list.current;
    if (!el || held || index < 0) return;
    const line = el.querySelector<HTMLElement>(`[data-line="${index}"]`);
    if (!line) return;
    const target = centredScrollTop(line.offsetTop, line.offsetHeight, el.clientHeight);
    let frame = 0;
    const step = () => {
      const { next, done } = scrollStep(el.scrollTop, target);
      el.scrollTop = next;
      if (!done) frame = requestAnimationFrame(step);
    };
    frame = requestAnimationFrame(step);
    return () => cancelAnimationFrame(frame);
  }, [index, held, lines.length]);

  if (lines.length === 0) return <div class={`zv-lyrics-empty ${props.class ?? ""}`}>{props.empty}</div>;
  return (
    <div
      ref={list}
      class={`zv-lyrics-list ${props.class ?? ""}`}
      data-testid="lyrics-list"
      onWheel={hold}
      onTouchMove={hold}
    >
      {lines.map((line, i) => {
        const distance = Math.abs(i - index);
        const current = i === index;
        return (
          <button
            type="button"
            key={i}
            data-line={i}
            data-current={current ? "true" : undefined}
            class={`zv-lyric${current ? " current" : ""}`}
            style={{ opacity: current ? 1 : distance <= props.nearRange ? props.near : props.far }}
            onClick={() => {
              clearTimeout(holdTimer.current);
              setHeld(false);
              if (props.synced) props.onSeek(line.time_secs);
            }}
          >
            {line.text}
          </button>
        );
      })}
    </div>
  );
}
