// The scrollable strip: pinned shortcuts, a divider, then the running windows.

import { Pin, X } from "lucide-preact";
import { useEffect, useRef, useState } from "preact/hooks";
import type { RunningWindowInfo } from "../bridge/records";
import { WidgetIcon } from "../notch/icons/WidgetIcon";
import type { AppShortcut } from "../state/types";
import { AppIcon } from "./AppIcon";
import { friendlyName } from "./friendlyName";
import { isPinned, labelShown, pinIconUrl, stripWindows, windowBarWidth } from "./stripItems";
import { canScroll, easeStep, glideStep, kClickQuietMs, kDragStartPx, releaseVelocity, scrollThumb, wheelTarget } from "./stripScroll";
import type { TaskbarController } from "./taskbarStore";

function exeOfTarget(target: string): string {
  const last = target.split(/[\\/]/).pop() ?? "";
  return last.toLowerCase().endsWith(".exe") ? last : "";
}

/** Wheel easing, drag and glide on the strip's viewport; reports whether clicks should count. */
function useStripScroll(viewport: { current: HTMLDivElement | null }, windows: number) {
  const [metrics, setMetrics] = useState({ viewport: 0, content: 0, left: 0 });
  const target = useRef(0);
  const frame = useRef(0);
  const drag = useRef<{ x: number; left: number; moved: boolean; lastX: number; lastT: number; v: number } | null>(null);
  const quietUntil = useRef(0);

  const measure = () => {
    const el = viewport.current;
    if (!el) return;
    const next = { viewport: el.clientWidth, content: el.scrollWidth, left: el.scrollLeft };
    // Only a real change re-renders: measuring runs after every render.
    setMetrics((old) => (old.viewport === next.viewport && old.content === next.content && old.left === next.left ? old : next));
  };
  useEffect(measure);
  const max = () => (viewport.current ? viewport.current.scrollWidth - viewport.current.clientWidth : 0);
  const run = (step: () => boolean) => {
    cancelAnimationFrame(frame.current);
    const tick = () => {
      if (step()) frame.current = requestAnimationFrame(tick);
      measure();
    };
    frame.current = requestAnimationFrame(tick);
  };
  useEffect(() => () => cancelAnimationFrame(frame.current), []);

  const scrollable = canScroll(windows, metrics.content, metrics.viewport);
  const handlers = {
    onWheel: (e: WheelEvent) => {
      const el = viewport.current;
      if (!el || !scrollable) return;
      e.preventDefault();
      target.current = wheelTarget(Math.max(target.current, 0), e.deltaX, e.deltaY, max());
      run(() => {
        const next = easeStep(el.scrollLeft, target.current);
        el.scrollLeft = next ?? target.current;
        return next !== null;
      });
    },
    onPointerDown: (e: PointerEvent) => {
      const el = viewport.current;
      if (!el || e.button !== 0 || !scrollable) return;
      cancelAnimationFrame(frame.current);
      drag.current = { x: e.clientX, left: el.scrollLeft, moved: false, lastX: e.clientX, lastT: e.timeStamp, v: 0 };
    },
    onPointerMove: (e: PointerEvent) => {
      const el = viewport.current;
      const d = drag.current;
      if (!el || !d) return;
      if (!d.moved && Math.abs(e.clientX - d.x) > kDragStartPx) {
        d.moved = true;
        el.setPointerCapture?.(e.pointerId);
        el.classList.add("grabbing");
      }
      if (!d.moved) return;
      el.scrollLeft = d.left - (e.clientX - d.x);
      const dt = Math.max(1, e.timeStamp - d.lastT);
      d.v = (-(e.clientX - d.lastX) / dt) * 16;
      d.lastX = e.clientX;
      d.lastT = e.timeStamp;
      target.current = el.scrollLeft;
      measure();
    },
    onPointerUp: () => {
      const el = viewport.current;
      const d = drag.current;
      drag.current = null;
      if (!el || !d?.moved) return;
      el.classList.remove("grabbing");
      quietUntil.current = performance.now() + kClickQuietMs;
      let v = releaseVelocity(d.v);
      if (v === 0) return;
      run(() => {
        const next = glideStep(el.scrollLeft, v, max());
        if (!next) return false;
        el.scrollLeft = next.position;
        target.current = next.position;
        v = next.velocity;
        quietUntil.current = performance.now() + kClickQuietMs;
        return v !== 0;
      });
    },
  };
  const clicksCount = () => drag.current?.moved !== true && performance.now() >= quietUntil.current;
  return { scrollable, metrics, handlers, clicksCount };
}

export function Strip({ ctl }: { ctl: TaskbarController }) {
  const s = ctl.state;
  const a = ctl.actions;
  const viewport = useRef<HTMLDivElement>(null);
  const [dragging, setDragging] = useState<string | null>(null);
  const windows = stripWindows(s.windows, s.closing, s.config.show_running_apps);
  const { scrollable, metrics, handlers, clicksCount } = useStripScroll(viewport, windows.length);
  const thumb = scrollThumb(metrics.viewport, metrics.content, metrics.left);
  const sources = { shortcutIcons: s.shortcutIcons, windows: s.windows, pinIcons: s.pinIcons, installedApps: s.installedApps };
  const fadeLeft = scrollable && metrics.left > 0;
  const fadeRight = scrollable && metrics.left < metrics.content - metrics.viewport - 1;

  const pinItem = (pin: AppShortcut) => {
    const key = `pin-${pin.id}`;
    const hovered = s.hoveredItem === key;
    const icon = pinIconUrl(pin, sources);
    return (
      <div
        key={key}
        class={`zt-item zt-pin${hovered ? " hovered" : ""}${dragging === pin.id ? " dragged" : ""}`}
        draggable
        onDragStart={(e) => {
          setDragging(pin.id);
          e.dataTransfer?.setData("text/zivo-pin", pin.id);
        }}
        onDragEnd={() => setDragging(null)}
        onDragOver={(e) => dragging && e.preventDefault()}
        onDrop={(e) => {
          e.preventDefault();
          if (dragging) a.movePin(dragging, pin.id);
          setDragging(null);
        }}
        onPointerEnter={() => a.setHoveredItem(key)}
        onPointerLeave={() => a.setHoveredItem(null)}
      >
        <button
          type="button"
          class="zt-item-main"
          title={`Pinned: ${pin.name} (${pin.target})`}
          data-testid="taskbar-pin"
          onClick={() => clicksCount() && a.launch({ name: pin.name, target: pin.target, exeName: exeOfTarget(pin.target), icon })}
        >
          {icon ? <img class="zt-icon" src={icon} width={26} height={26} alt="" draggable={false} /> : <WidgetIcon icon={pin.icon} fallback="rocket" size="lg" />}
          {labelShown(s.config.show_labels, hovered) && <span class="zt-label pin">{pin.name}</span>}
        </button>
        {hovered && (
          <button type="button" class="zt-badge" aria-label={`Unpin ${pin.name}`} title={`Unpin ${pin.name}`} onClick={() => a.unpin(pin.id)}>
            <X size={9} strokeWidth={3} aria-hidden="true" />
          </button>
        )}
      </div>
    );
  };

  const windowItem = (w: RunningWindowInfo) => {
    const key = `win-${w.hwnd}`;
    const hovered = s.hoveredItem === key;
    const name = friendlyName(w.exe_name, w.title);
    const canPin = w.exe_path.trim() !== "" && !isPinned(s.shortcuts, w.exe_path);
    return (
      <div
        key={key}
        class={`zt-item zt-window${w.is_foreground ? " foreground" : ""}${hovered ? " hovered" : ""}`}
        onPointerEnter={() => a.setHoveredItem(key)}
        onPointerLeave={() => a.setHoveredItem(null)}
        onAuxClick={(e) => {
          if (e.button === 1) {
            e.preventDefault();
            a.closeWindow(w.hwnd);
          }
        }}
      >
        <button
          type="button"
          class="zt-item-main"
          title={w.title}
          data-testid="taskbar-window"
          data-hwnd={w.hwnd}
          onClick={() => clicksCount() && a.focusWindow(w.hwnd)}
        >
          <AppIcon url={w.icon_data_url} exeName={w.exe_name} />
          {labelShown(s.config.show_labels, w.is_foreground || hovered) && <span class="zt-label win">{name}</span>}
          <span class="zt-bar" style={{ width: `${windowBarWidth(w.is_foreground, hovered)}px` }} aria-hidden="true" />
        </button>
        {hovered && (
          <button type="button" class="zt-badge" aria-label={`Close ${name}`} title={`Close ${name}`} onClick={() => a.closeWindow(w.hwnd)}>
            <X size={9} strokeWidth={3} aria-hidden="true" />
          </button>
        )}
        {hovered && canPin && (
          <button
            type="button"
            class="zt-badge pin"
            aria-label={`Pin ${name} to Zivo Taskbar`}
            title={`Pin ${name} to Zivo Taskbar`}
            onClick={() => a.pin(name, w.exe_path)}
          >
            <Pin size={9} strokeWidth={3} aria-hidden="true" />
          </button>
        )}
      </div>
    );
  };

  return (
    <div class="zt-strip-wrap">
      <div
        ref={viewport}
        class={`zt-strip${fadeLeft ? " fade-left" : ""}${fadeRight ? " fade-right" : ""}`}
        data-testid="taskbar-strip"
        onWheel={handlers.onWheel}
        onPointerDown={handlers.onPointerDown}
        onPointerMove={handlers.onPointerMove}
        onPointerUp={handlers.onPointerUp}
        onPointerCancel={handlers.onPointerUp}
      >
        {s.shortcuts.map(pinItem)}
        {s.shortcuts.length > 0 && windows.length > 0 && <span class="zt-divider" aria-hidden="true" />}
        {windows.map(windowItem)}
      </div>
      {scrollable && (
        <div class="zt-scroll-track" aria-hidden="true">
          <div class="zt-scroll-thumb" style={{ width: `${thumb.width}%`, left: `${thumb.offset}%` }} />
        </div>
      )}
    </div>
  );
}
