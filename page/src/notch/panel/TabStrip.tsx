// The row of tab buttons: icons for every enabled tab, the label on the active one only, red dots,
// an accent background that glides to the active button, and a strip that scrolls sideways.

import { House } from "lucide-preact";
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { DockWidgetItem } from "../../state/types";
import { kHomeTab, tabIcon, tabLabel } from "../dockTabs";
import { WidgetIcon } from "../icons/WidgetIcon";
import { centredScrollLeft, fitLabel, stripScrollAfterWheel, wheelPixels } from "./tabStrip";

export interface TabStripProps {
  dock: readonly DockWidgetItem[];
  active: string;
  /** Tabs that carry a red dot. */
  dotted: ReadonlySet<string>;
  reduced: boolean;
  onSelect(id: string): void;
}

interface StripTab {
  id: string;
  label: string;
  icon: preact.ComponentChild;
}

let canvas: HTMLCanvasElement | null = null;

/** Text width in the strip's own font; a per-character guess where no canvas can measure. */
function measurer(el: Element | null): (s: string) => number {
  const ctx = (() => {
    try {
      canvas ??= document.createElement("canvas");
      return canvas.getContext("2d");
    } catch {
      return null;
    }
  })();
  if (!ctx || !el) return (s) => [...s].length * 6.5;
  const cs = getComputedStyle(el);
  ctx.font = `${cs.fontWeight || 600} ${cs.fontSize || "11px"} ${cs.fontFamily || "sans-serif"}`;
  return (s) => ctx.measureText(s).width;
}

export function TabStrip({ dock, active, dotted, reduced, onSelect }: TabStripProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const labelProbe = useRef<HTMLSpanElement>(null);
  const buttons = useRef(new Map<string, HTMLButtonElement>());
  const [glide, setGlide] = useState<{ x: number; w: number } | null>(null);
  const firstGlide = useRef(true);

  const tabs: StripTab[] = useMemo(
    () => [
      { id: kHomeTab, label: "Home", icon: <House size={14} strokeWidth={2} aria-hidden="true" /> },
      ...dock
        .filter((d) => d.enabled)
        .map((d) => ({ id: d.id, label: tabLabel(d), icon: <WidgetIcon icon={tabIcon(d)} size="sm" /> })),
    ],
    [dock],
  );

  const [fitted, setFitted] = useState<string | null>(null);
  const activeLabel = tabs.find((t) => t.id === active)?.label ?? null;
  useLayoutEffect(() => {
    setFitted(activeLabel === null ? null : fitLabel(activeLabel, measurer(labelProbe.current)));
  }, [activeLabel]);

  // Marks the ends that have more tabs beyond them (panel.css fades those edges).
  const markEdges = () => {
    const strip = scroller.current;
    if (!strip) return;
    const hidden = strip.scrollWidth - strip.clientWidth;
    strip.classList.toggle("more-start", strip.scrollLeft > 1);
    strip.classList.toggle("more-end", strip.scrollLeft < hidden - 1);
  };

  // Glides to the active button and scrolls it to the middle of the strip.
  const place = useRef((_smooth: boolean) => {});
  place.current = (smooth) => {
    const btn = buttons.current.get(active);
    const strip = scroller.current;
    if (!btn || !strip) {
      setGlide(null);
      return;
    }
    const x = btn.offsetLeft;
    const w = btn.offsetWidth;
    setGlide((g) => (g && g.x === x && g.w === w ? g : { x, w }));
    const left = centredScrollLeft(x, w, strip.clientWidth, strip.scrollWidth);
    if (typeof strip.scrollTo === "function") strip.scrollTo({ left, behavior: smooth ? "smooth" : "auto" });
    markEdges();
  };

  // After the active button has taken its new width.
  useLayoutEffect(() => {
    place.current(!reduced && !firstGlide.current);
    firstGlide.current = false;
  }, [active, fitted, tabs]);

  // The strip narrows and widens with the panel (font scale, window size): keep the active tab in
  // the middle then too. At once, since the strip is already moving with its box.
  useEffect(() => {
    const strip = scroller.current;
    if (!strip || typeof ResizeObserver !== "function") return;
    let width = strip.clientWidth;
    const observer = new ResizeObserver(() => {
      if (strip.clientWidth === width) return;
      width = strip.clientWidth;
      place.current(false);
      markEdges();
    });
    observer.observe(strip);
    return () => observer.disconnect();
  }, []);

  function onWheel(e: WheelEvent) {
    const strip = scroller.current;
    // The strip's wheel is its own: it must not also switch tabs through the header.
    e.stopPropagation();
    if (!strip || Math.abs(e.deltaY) <= Math.abs(e.deltaX)) return;
    e.preventDefault();
    strip.scrollLeft = stripScrollAfterWheel(strip.scrollLeft, wheelPixels(e.deltaY, e.deltaMode), strip.scrollWidth - strip.clientWidth);
  }

  function onKeyDown(e: KeyboardEvent) {
    const at = tabs.findIndex((t) => t.id === active);
    let to = -1;
    if (e.key === "ArrowRight") to = (at + 1) % tabs.length;
    else if (e.key === "ArrowLeft") to = (at - 1 + tabs.length) % tabs.length;
    else if (e.key === "Home") to = 0;
    else if (e.key === "End") to = tabs.length - 1;
    if (to < 0) return;
    e.preventDefault();
    onSelect(tabs[to].id);
    buttons.current.get(tabs[to].id)?.focus();
  }

  return (
    <div class="zv-strip" ref={scroller} onWheel={onWheel} onScroll={markEdges}>
      <div class="zv-strip-track" role="tablist" aria-label="Panel tabs" onKeyDown={onKeyDown}>
        {glide && (
          <span
            class={`zv-strip-glide${reduced ? " still" : ""}`}
            aria-hidden="true"
            style={{ transform: `translateX(${glide.x}px)`, width: `${glide.w}px` }}
          />
        )}
        <span class="zv-strip-label zv-strip-probe" ref={labelProbe} aria-hidden="true" />
        {tabs.map((t) => {
          const on = t.id === active;
          return (
            <button
              key={t.id}
              ref={(el) => {
                if (el) buttons.current.set(t.id, el);
                else buttons.current.delete(t.id);
              }}
              type="button"
              role="tab"
              class={`zv-tab${on ? " on" : ""}`}
              aria-selected={on}
              aria-label={t.label}
              title={t.label}
              tabIndex={on ? 0 : -1}
              data-tab={t.id}
              onClick={() => onSelect(t.id)}
            >
              <span class="zv-tab-icon">{t.icon}</span>
              {on && fitted !== null && <span class="zv-strip-label">{fitted}</span>}
              {dotted.has(t.id) && <span class="zv-tab-dot" aria-hidden="true" />}
            </button>
          );
        })}
      </div>
    </div>
  );
}
