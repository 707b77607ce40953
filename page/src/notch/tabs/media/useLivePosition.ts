// The live position of the shown snapshot, advanced every 500 ms while it plays and the caller is
// on screen (the card mounts only while the panel shows it).

import { useEffect, useRef, useState } from "preact/hooks";
import { visibleInterval } from "../../../common/pageVisibility";
import type { MediaSnapshot } from "../../../bridge/records";
import { anchorOf, kLiveTickMs, livePosition, needsNewAnchor, type PositionAnchor } from "./mediaTimeline";

export function useLivePosition(media: MediaSnapshot, now: () => number = () => performance.now()): number {
  const anchor = useRef<PositionAnchor | null>(null);
  if (needsNewAnchor(anchor.current, media)) anchor.current = anchorOf(media, now());
  const [, setTick] = useState(0);
  const running = media.is_playing && media.has_session;
  useEffect(() => {
    if (!running) return;
    return visibleInterval(() => setTick((n) => n + 1), kLiveTickMs);
  }, [running]);
  return livePosition(anchor.current!, media, now());
}
