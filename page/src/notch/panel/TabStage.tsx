// The active tab's view. On a switch the new view slides in from the side of travel while the old
// one, kept mounted for the moment, slides out the other way.

import { useEffect, useRef, useState } from "preact/hooks";
import { kHomeTab } from "../dockTabs";
import { BentoHome } from "./home/BentoHome";
import { tabView } from "./tabs/registry";

export const kSlideMs = 180;

interface Leaving {
  tab: string;
  dir: 1 | -1;
}

export function TabStage({ tab, dir, reduced }: { tab: string; dir: 1 | -1; reduced: boolean }) {
  const [leaving, setLeaving] = useState<Leaving | null>(null);
  const shown = useRef(tab);
  const moved = useRef(false);

  if (shown.current !== tab) {
    // Decided during render so the outgoing view never drops out for a frame.
    const from = shown.current;
    shown.current = tab;
    moved.current = true;
    if (!reduced && (leaving?.tab !== from || leaving.dir !== dir)) setLeaving({ tab: from, dir });
  }

  useEffect(() => {
    if (!leaving) return;
    const t = setTimeout(() => setLeaving(null), kSlideMs);
    return () => clearTimeout(t);
  }, [leaving]);

  const layers: Array<{ id: string; cls: string; d: number }> = [];
  if (leaving && leaving.tab !== tab && !reduced) layers.push({ id: leaving.tab, cls: "out", d: leaving.dir });
  // The first view after opening the panel appears with the panel, without a slide.
  layers.push({ id: tab, cls: moved.current && !reduced ? "in" : "still", d: dir });

  return (
    <div class="zv-stage">
      {layers.map((l) => {
        const View = l.id === kHomeTab ? null : tabView(l.id);
        return (
          <div
            key={l.id}
            class={`zv-stage-layer ${l.cls}`}
            style={{ "--zv-dir": String(l.d) }}
            aria-hidden={l.cls === "out" ? true : undefined}
            inert={l.cls === "out" ? true : undefined}
          >
            {View ? <View id={l.id} /> : <BentoHome />}
          </div>
        );
      })}
    </div>
  );
}
