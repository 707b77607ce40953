// The one shape hanging from the top of the notch window, and what it shows in each state.

import type { ComponentType } from "preact";
import { useEffect, useMemo, useReducer, useRef, useState } from "preact/hooks";
import { ConsentOverlay, EulaReminder, GuideOverlay, type FirstRunOverlayProps } from "../firstRun";
import { IdleEyes } from "../eyes/IdleEyes";
import { NotchPanel } from "../panel";
import { PeekView } from "../peeks/PeekView";
import { animatedClass, fontScaleOf, motionPresetOf, type MotionPreset } from "../themeVars";
import type { NotchController } from "../store";
import { ActivityContent } from "./ActivityContent";
import { useSpringBox } from "./useSpringBox";

const kGamingFadeDelayMs = 420;
const kDragStartPx = 5;
const kDragDetachPx = 38;
const kGlowMinWidth = 188;
/** How long a put-away overlay stays drawn for its leaving animation (firstRun.css). */
export const kOverlayLeaveMs = 160;

type OverlayKind = "consent" | "guide";

function overlayOf(state: string, guideOpen: boolean): OverlayKind | null {
  if (state === "expanded-eula") return "consent";
  return state === "expanded" && guideOpen ? "guide" : null;
}

/** One opening of an overlay: its kind and the key of the component instance drawing it. */
interface OverlayInstance {
  kind: OverlayKind;
  key: string;
}

/**
 * The overlay shown now and the one just put away. Each opening is a new instance (its box
 * unticked, the guide on its first step), even when it comes back while the last one still leaves;
 * a leaving one keeps its instance (a ticked box stays ticked) while it plays its leaving animation.
 * Decided during render so neither is dropped for a frame.
 */
function useOverlayInstances(current: OverlayKind | null, reduced: boolean) {
  const openings = useRef(0);
  const shown = useRef<OverlayInstance | null>(null);
  const leaving = useRef<OverlayInstance | null>(null);
  const [, tick] = useReducer((n: number) => n + 1, 0);
  if ((shown.current?.kind ?? null) !== current) {
    leaving.current = shown.current !== null && !reduced ? shown.current : null;
    shown.current = current === null ? null : { kind: current, key: `${current}-${++openings.current}` };
  }
  // Coming back replaces the leaving copy at once rather than drawing the same overlay twice.
  if (leaving.current?.kind === current) leaving.current = null;
  const gone = leaving.current;
  useEffect(() => {
    if (!gone) return;
    const t = setTimeout(() => {
      if (leaving.current !== gone) return;
      leaving.current = null;
      tick(0);
    }, kOverlayLeaveMs);
    return () => clearTimeout(t);
  }, [gone]);
  return { shown: shown.current, leaving: gone };
}

function useReducedMotionQuery(): boolean {
  const query = useMemo(() => (typeof matchMedia === "function" ? matchMedia("(prefers-reduced-motion: reduce)") : null), []);
  const [reduced, setReduced] = useState(query?.matches ?? false);
  useEffect(() => {
    if (!query) return;
    const on = () => setReduced(query.matches);
    query.addEventListener?.("change", on);
    return () => query.removeEventListener?.("change", on);
  }, [query]);
  return reduced;
}

/**
 * Whether the gaming fade is due: 420 ms after gaming mode switched on, counted from the switch
 * and not from the tuck, so the gaming peek shown at the switch does not hold the fade back.
 */
function useGamingFadeDue(gaming: boolean): boolean {
  const [faded, setFaded] = useState(false);
  useEffect(() => {
    if (!gaming) {
      setFaded(false);
      return;
    }
    const t = setTimeout(() => setFaded(true), kGamingFadeDelayMs);
    return () => clearTimeout(t);
  }, [gaming]);
  return faded;
}

/** Downward drag of the lyric pill: follows the pointer, and past a threshold tears the lyrics off. */
function useLyricDrag(ctl: NotchController, enabled: boolean) {
  const drag = useRef<{ id: number; y0: number; moved: boolean } | null>(null);
  const [d, setD] = useState(0);
  const suppressClick = useRef(false);
  const onPointerDown = (e: PointerEvent) => {
    if (!enabled || e.button !== 0) return;
    (e.currentTarget as HTMLElement).setPointerCapture?.(e.pointerId);
    drag.current = { id: e.pointerId, y0: e.clientY, moved: false };
  };
  const onPointerMove = (e: PointerEvent) => {
    const g = drag.current;
    if (!g || g.id !== e.pointerId) return;
    const dist = Math.max(0, e.clientY - g.y0);
    if (!g.moved && dist > kDragStartPx) {
      g.moved = true;
      ctl.cancelOpenTimer();
    }
    if (g.moved) setD(dist);
  };
  const onPointerUp = (e: PointerEvent) => {
    const g = drag.current;
    if (!g || g.id !== e.pointerId) return;
    drag.current = null;
    const dist = Math.max(0, e.clientY - g.y0);
    setD(0);
    if (!g.moved) return;
    suppressClick.current = true;
    if (dist > kDragDetachPx) ctl.detachLyrics(Math.round(e.screenX), Math.round(e.screenY));
  };
  const transform =
    d > 0
      ? `translateY(${Math.min(18, 0.42 * d)}px) scale(${1 - Math.min(0.08, 0.0016 * d)}, ${1 + Math.min(0.16, 0.003 * d)})`
      : undefined;
  return { onPointerDown, onPointerMove, onPointerUp, onPointerCancel: onPointerUp, transform, suppressClick };
}

export function Pill({ ctl }: { ctl: NotchController }) {
  const s = ctl.state;
  const shape = ctl.shape;
  const theme = s.doc.theme ?? ({} as typeof s.doc.theme);
  const osReduced = useReducedMotionQuery();
  const preset: MotionPreset = osReduced ? motionPresetOf("reduced") : motionPresetOf(theme.anim_style);
  const el = useRef<HTMLDivElement>(null);
  useSpringBox(el, shape, preset);
  // A peek (the gaming one included) shows over the fade; the pill fades once it is tucked.
  const faded = useGamingFadeDue(s.gamingMode) && shape.state === "tucked-gaming";
  const lyric = shape.state === "activity-lyric";
  const drag = useLyricDrag(ctl, lyric);
  const expanded = shape.state === "expanded" || shape.state === "expanded-eula";
  const collapsed = !expanded;
  const tucked = shape.state === "tucked" || shape.state === "tucked-gaming";
  const blend = (theme.bg_mode ?? "blend") === "blend";
  const glow = s.media.is_playing && collapsed && !tucked && shape.state !== "peek";

  // The slot keeps its peek while expanded; the elapsed time lets the drain bar resume.
  const peekSlot = shape.state === "peek" ? s.peek : null;

  const onClick = (e: MouseEvent) => {
    if (drag.suppressClick.current) {
      drag.suppressClick.current = false;
      return;
    }
    if (collapsed && !(e.target as HTMLElement).closest?.("button")) ctl.clickCollapsed();
  };
  const onWheel = (e: WheelEvent) => {
    if (!collapsed || e.deltaY === 0) return;
    e.preventDefault();
    ctl.wheel(e.deltaY);
  };
  const onKeyDown = (e: KeyboardEvent) => {
    if (collapsed && (e.key === "Enter" || e.key === " ") && e.target === e.currentTarget) {
      e.preventDefault();
      ctl.clickCollapsed();
    }
  };

  // Any text field of any tab keeps the panel open (and the window focusable) while it has focus.
  const onFocusIn = (e: FocusEvent) => {
    if (isTextField(e.target) && !s.inputFocus) ctl.actions.setInputFocus(true);
  };
  const onFocusOut = (e: FocusEvent) => {
    if (isTextField(e.target) && !isTextField(e.relatedTarget) && ctl.state.inputFocus) ctl.actions.setInputFocus(false);
  };

  const scale = fontScaleOf(theme.font_scale);
  const overlays = useOverlayInstances(overlayOf(shape.state, s.guideOpen), preset.reduced);
  const leaving = overlays.leaving;
  // A leaving overlay keeps the size it had, even when the pill has started to shrink.
  const lastExpanded = useRef({ width: shape.width, height: shape.height });
  if (expanded) lastExpanded.current = { width: shape.width, height: shape.height };
  const expandedBox = (View: ComponentType<FirstRunOverlayProps>, cls: string) => (
    <div
      class="zivo-expanded"
      style={{
        width: `${lastExpanded.current.width / scale.zoom}px`,
        height: `${lastExpanded.current.height / scale.zoom}px`,
        zoom: scale.zoom,
        fontSize: `${scale.textPercent}%`,
      }}
    >
      <View class={cls} />
    </div>
  );
  let content;
  switch (shape.state) {
    case "tucked-gaming":
      content = <span class="zivo-gaming-badge">Gaming Lock · Alt+G</span>;
      break;
    case "tucked":
      content = <span class="zivo-tuck-line" />;
      break;
    case "expanded":
    case "expanded-eula": {
      const View = shape.state === "expanded-eula" ? ConsentOverlay : s.guideOpen ? GuideOverlay : NotchPanel;
      content = expandedBox(View, "zivo-expanded-view");
      break;
    }
    case "peek": {
      const p = peekSlot!;
      const peekView = p.peek;
      content = (
        <PeekView
          peek={peekView}
          elapsedMs={Math.max(0, Date.now() - p.shownAt)}
          updateAvailable={s.update?.update_available === true}
          onDismiss={() => ctl.actions.clearPeek(peekView.id)}
          onActivate={() => {
            ctl.actions.clearPeek(peekView.id);
            if (peekView.kind === "update") ctl.actions.setSystemPane("updates");
            ctl.actions.switchTab(peekView.kind === "update" ? "system" : "notifs");
            ctl.actions.openPanel();
          }}
          onUpdateNow={() => {
            ctl.actions.clearPeek(peekView.id);
            ctl.installUpdate();
          }}
        />
      );
      break;
    }
    case "eula":
      content = <EulaReminder />;
      break;
    case "activity":
    case "activity-lyric":
      content = <ActivityContent state={s} lyricPill={lyric} fadeRight={shape.fadeRight} />;
      break;
    default:
      content = <IdleEyes style={theme.eye_style} customIdleFile={theme.custom_idle_file} clock={s.clock} />;
  }

  const classes = [
    "zivo-shell",
    expanded && "zivo-shell-expanded",
    blend && "zivo-shell-blend",
    `zivo-pill-${shape.state}`,
    lyric && "zivo-pill-draggable",
  ]
    .filter(Boolean)
    .join(" ");

  return (
    <div class={`zivo-stage${faded ? " zivo-stage-faded" : ""}`}>
      {glow && <div class="zivo-glow" style={{ width: `${Math.max(kGlowMinWidth, shape.width)}px` }} aria-hidden="true" />}
      <div
        ref={el}
        class={classes}
        data-testid="pill"
        data-state={shape.state}
        role={collapsed ? "button" : undefined}
        tabIndex={collapsed ? 0 : undefined}
        aria-label={collapsed ? "Open Zivo" : undefined}
        aria-expanded={collapsed ? false : undefined}
        style={drag.transform ? { transform: drag.transform } : undefined}
        onPointerEnter={() => {
          // Warm the panel's code while the open timer runs.
          NotchPanel.preload().catch(() => undefined);
          ctl.pointerEnter();
        }}
        onPointerLeave={() => ctl.pointerLeave()}
        onPointerDown={drag.onPointerDown}
        onPointerMove={drag.onPointerMove}
        onPointerUp={drag.onPointerUp}
        onPointerCancel={drag.onPointerCancel}
        onClick={onClick}
        onWheel={onWheel}
        onKeyDown={onKeyDown}
        onFocusIn={onFocusIn}
        onFocusOut={onFocusOut}
      >
        {expanded && theme.bg_mode === "animated" && <div class={`zivo-bg-layer ${animatedClass(theme.animated_bg)}`} aria-hidden="true" />}
        <div key={overlays.shown?.key ?? contentKey(shape.state, peekSlot?.peek.id)} class="zivo-pill-content">
          {content}
        </div>
        {leaving && (
          <div key={leaving.key} class="zivo-pill-content zivo-pill-leaving" aria-hidden="true" inert>
            {expandedBox(leaving.kind === "consent" ? ConsentOverlay : GuideOverlay, "zivo-expanded-view leaving")}
          </div>
        )}
      </div>
    </div>
  );
}

const kNonTextInputs = new Set(["button", "checkbox", "color", "file", "radio", "range", "reset", "submit", "image", "hidden"]);

function isTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target instanceof HTMLTextAreaElement || target.isContentEditable) return true;
  return target instanceof HTMLInputElement && !kNonTextInputs.has(target.type);
}


/** The content's key when no overlay is shown (overlays key each opening themselves). */
function contentKey(state: string, peekId: string | undefined): string {
  if (state === "expanded") return "panel";
  if (state === "activity-lyric") return "activity";
  if (state === "peek") return `peek-${peekId}`;
  return state;
}
