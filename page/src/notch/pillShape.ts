// The pill's size for every visible state, and the hit box the native side tests the pointer
// against. The window is 780 logical pixels wide and the pill hangs centred from its top edge.

export const kWindowWidth = 780;
/** Below this the native hover test becomes too fiddly to hit. */
export const kMinHitHeight = 14;
/** From this lyric pill width on, the line text fades out at the right edge. */
export const kLyricMaxWidth = 636;
const kLyricMinWidth = 220;
const kLyricEmptyWidth = 240;

export type PillState =
  | "tucked-gaming"
  | "tucked"
  | "expanded-eula"
  | "expanded"
  | "peek"
  | "eula"
  | "activity-lyric"
  | "activity"
  | "resting";

export interface PillShape {
  state: PillState;
  width: number;
  height: number;
  /** Applies to the two bottom corners. */
  radius: number;
  /** The lyric line is cut off at the right edge and fades there. */
  fadeRight: boolean;
}

export interface PillInput {
  insideShell: boolean;
  loaded: boolean;
  hasAcceptedEula: boolean;
  gamingMode: boolean;
  fullScreen: boolean;
  maximized: boolean;
  autoHideMaximized: boolean;
  expanded: boolean;
  /** The kind of the peek in the slot, or null when the slot is empty. */
  peekKind: string | null;
  /** "sm", "md" or "lg"; anything else counts as "md". */
  fontScale: string;
  enabledDockCount: number;
  activity: boolean;
  lyricPill: boolean;
  /** Width of the lyric pill, from `lyricPillWidth`. */
  lyricWidth: number;
}

export interface ActivityInput {
  mediaPlaying: boolean;
  focusRunning: boolean;
  micInUse: boolean;
  unread: number;
  updateAvailable: boolean;
  shelfCount: number;
}

export function hasActivity(a: ActivityInput): boolean {
  return a.mediaPlaying || a.focusRunning || a.micInUse || a.unread > 0 || a.updateAvailable || a.shelfCount > 0;
}

export interface LyricPillInput {
  mediaPlaying: boolean;
  /** Missing counts as on. */
  showPillLyrics: boolean | undefined | null;
  lyricsFloating: boolean;
}

export function showsLyricPill(l: LyricPillInput): boolean {
  return l.mediaPlaying && l.showPillLyrics !== false && !l.lyricsFloating;
}

export function isEulaPending(i: Pick<PillInput, "insideShell" | "loaded" | "hasAcceptedEula">): boolean {
  return i.insideShell && i.loaded && !i.hasAcceptedEula;
}

export function isTucked(i: PillInput): boolean {
  const hidden = i.gamingMode || i.fullScreen || (i.autoHideMaximized && i.maximized);
  return !isEulaPending(i) && hidden && !i.expanded && i.peekKind === null;
}

function clamp(value: number, lo: number, hi: number): number {
  return Math.min(hi, Math.max(lo, value));
}

/**
 * Width of the lyric pill for the current line. `measure` gives the text's width in 500-weight
 * 11.5-pixel type of the theme font, or null when no measuring context exists.
 */
export function lyricPillWidth(text: string, measure?: ((text: string) => number | null) | null): number {
  if (text === "") return kLyricEmptyWidth;
  const measured = measure ? measure(text) : null;
  const raw = measured == null ? [...text].length * 6.5 + 96 : measured + 104;
  return clamp(raw, kLyricMinWidth, kLyricMaxWidth);
}

function shape(state: PillState, width: number, height: number, radius: number, fadeRight = false): PillShape {
  return { state, width, height, radius, fadeRight };
}

function expandedShape(fontScale: string, n: number): PillShape {
  if (fontScale === "sm") return shape("expanded", clamp(396 + 26 * n, 588, 764), 252, 20);
  if (fontScale === "lg") return shape("expanded", clamp(438 + 28 * n, 648, 776), 294, 24);
  return shape("expanded", clamp(418 + 28 * n, 612, 774), 274, 22);
}

/** The first state of the priority order that applies decides the shape. */
export function pillShape(i: PillInput): PillShape {
  const eula = isEulaPending(i);
  if (isTucked(i)) return i.gamingMode ? shape("tucked-gaming", 156, 22, 11) : shape("tucked", 96, 8, 6);
  if (i.expanded) return eula ? shape("expanded-eula", 492, 274, 22) : expandedShape(i.fontScale, i.enabledDockCount);
  if (i.peekKind !== null) {
    return i.peekKind === "winnotif" || i.peekKind === "update" ? shape("peek", 376, 64, 20) : shape("peek", 328, 44, 20);
  }
  if (eula) return shape("eula", 188, 26, 13);
  if (i.activity && i.lyricPill) {
    return shape("activity-lyric", i.lyricWidth, 30, 15, i.lyricWidth >= kLyricMaxWidth);
  }
  if (i.activity) return shape("activity", 224, 28, 14);
  return shape("resting", 136, 24, 12);
}

export interface PillHitBox {
  x: number;
  y: number;
  width: number;
  height: number;
  radius: number;
}

export function hitBoxFor(s: Pick<PillShape, "width" | "height" | "radius">): PillHitBox {
  return {
    x: Math.round((kWindowWidth - s.width) / 2),
    y: 0,
    width: s.width,
    height: Math.max(kMinHitHeight, s.height),
    radius: s.radius,
  };
}

/** Whether a new shape needs a new hit box on the native side. */
export function hitBoxChanged(a: PillShape | null, b: PillShape): boolean {
  return a === null || a.width !== b.width || a.height !== b.height || a.radius !== b.radius;
}
