// The notch window's page: owns the store, applies the theme and draws the pill.

import { useEffect, useLayoutEffect, useMemo, useReducer, useState } from "preact/hooks";
import { emit, insideZivo, invoke, listen } from "../bridge/client";
import { Pill } from "./pill/Pill";
import { NotchContext, NotchController, type MeasureText, type NotchBridge } from "./store";
import { applyThemeVars, motionPresetOf } from "./themeVars";
import "./notch.css";
import "./animatedBg.css";

let canvas: HTMLCanvasElement | null = null;

/** The lyric line's width in the pill's type; null where no canvas can measure. */
const measureLyric: MeasureText = (text, fontStack) => {
  try {
    canvas ??= document.createElement("canvas");
    const ctx = canvas.getContext("2d");
    if (!ctx || typeof ctx.measureText !== "function") return null;
    ctx.font = `500 11.5px ${fontStack}`;
    const width = ctx.measureText(text).width;
    return Number.isFinite(width) && width > 0 ? width : null;
  } catch {
    return null;
  }
};

const kBridge: NotchBridge = { insideShell: insideZivo, invoke, listen, emit };

export function NotchPage() {
  return <NotchRoot bridge={kBridge} />;
}

/** The page over any bridge (tests hand in their own). */
export function NotchRoot({ bridge }: { bridge: NotchBridge }) {
  const [ctl] = useState(() => new NotchController(bridge, measureLyric));
  const [, rerender] = useReducer((n: number) => n + 1, 0);

  useEffect(() => {
    const off = ctl.subscribe(() => rerender(0));
    ctl.start();
    return () => {
      off();
      ctl.stop();
    };
  }, [ctl]);

  const theme = ctl.state.doc.theme;
  // Before paint, so a loaded or synced theme never shows a frame of the previous colours.
  useLayoutEffect(() => {
    const root = document.documentElement;
    applyThemeVars(root, theme);
    root.classList.toggle("zivo-reduced-motion", motionPresetOf(theme?.anim_style).reduced);
    // Fonts may arrive after the first measure: measure the lyric line again once they have.
    document.fonts?.ready.then(() => ctl.setMeasure(measureLyric), () => undefined);
  }, [theme]);

  const store = useMemo(() => ({ state: ctl.state, actions: ctl.actions }), [ctl.state]);
  return (
    <NotchContext.Provider value={store}>
      <main class="zivo-notch" data-loaded={String(ctl.state.loaded)} data-version={ctl.state.version ?? ""}>
        <Pill ctl={ctl} />
      </main>
    </NotchContext.Provider>
  );
}
