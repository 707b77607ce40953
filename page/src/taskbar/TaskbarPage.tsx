// The taskbar window's page: one capsule at the bottom of a transparent window.

import { Gamepad2, PanelBottomClose, Search, SlidersHorizontal } from "lucide-preact";
import { useEffect, useMemo } from "preact/hooks";
import { insideZivo, invoke, listen } from "../bridge";
import { mediaAddress } from "../bridge/mediaAddress";
import "../notch/animatedBg.css";
import { useSmallStore } from "../notch/smallStore";
import { animatedClass, applyThemeVars } from "../notch/themeVars";
import type { ZivoThemeConfig } from "../state/types";
import type { KeyValueStore } from "./appHistory";
import { showsCount } from "./capsuleShape";
import { PanelFrame } from "./Panels";
import { kTexts } from "./podTexts";
import { stripWindows } from "./stripItems";
import { Strip } from "./Strip";
import { SystemPod } from "./SystemPod";
import { shapeOf, TaskbarController, tuckedOf } from "./taskbarStore";
import "./taskbar.css";

function pageStorage(): KeyValueStore | null {
  // Reading localStorage itself throws where storage is disabled: the page then keeps no caches.
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

const kMotion: Record<string, string> = {
  bouncy: "0.42s cubic-bezier(0.34, 1.45, 0.64, 1)",
  snappy: "0.26s cubic-bezier(0.2, 1.1, 0.4, 1)",
  reduced: "0.1s ease-out",
};

/** The custom background of a synced capsule: the video's poster or the file itself. */
function customBackground(theme: ZivoThemeConfig, storage: KeyValueStore | null): string | null {
  const file = theme.custom_bg_file;
  if (!file) return null;
  if (theme.custom_bg_kind === "video") {
    const name = file.split(/[\\/]/).pop() ?? file;
    return storage?.getItem(`zivo_vposter_${name}`) ?? null;
  }
  return mediaAddress(file);
}

export function Capsule({ ctl }: { ctl: TaskbarController }) {
  const s = useSmallStore(ctl.store);
  const a = ctl.actions;
  const shape = shapeOf(s);
  const tucked = tuckedOf(s);
  const style = s.config.style_mode === "obsidian" || s.config.style_mode === "glass" ? s.config.style_mode : "sync";
  const sync = style === "sync";
  const bg = sync && s.theme.bg_mode === "custom" ? customBackground(s.theme, pageStorage()) : null;
  const animated = sync && s.theme.bg_mode === "animated" && !tucked && (s.mode !== "none" || s.hovered);
  const dim = Math.min(0.84, Math.max(0.45, (s.theme.custom_bg_dim ?? 58) / 100));
  const windows = stripWindows(s.windows, s.closing, s.config.show_running_apps).length;

  return (
    <div
      class={`zt-capsule style-${style}${tucked ? " tucked" : ""}${s.gamingSettled ? " gaming" : ""}`}
      data-testid="taskbar-capsule"
      data-mode={s.mode}
      data-tucked={tucked}
      style={{
        width: `${shape.width}px`,
        height: `${shape.height}px`,
        borderTopLeftRadius: `${shape.radius}px`,
        borderTopRightRadius: `${shape.radius}px`,
        transition: `width ${kMotion[s.theme.anim_style] ?? "0.34s cubic-bezier(0.22, 1, 0.36, 1)"}, height ${kMotion[s.theme.anim_style] ?? "0.34s cubic-bezier(0.22, 1, 0.36, 1)"}, opacity 0.3s, transform 0.3s`,
      }}
      onPointerEnter={a.pointerEnter}
      onPointerLeave={a.pointerLeave}
    >
      {bg && (
        <div class="zt-custom-bg" aria-hidden="true" style={{ backgroundImage: `url("${bg}")` }}>
          <div class="zt-veil" style={{ opacity: dim }} />
        </div>
      )}
      {animated && <div class={`zt-bg-layer ${animatedClass(s.theme.animated_bg)}`} aria-hidden="true" />}
      {tucked ? (
        <button type="button" class="zt-sliver" aria-label="Show taskbar" onClick={a.expandSliver}>
          <span class="zt-sliver-bar" />
        </button>
      ) : s.mode !== "none" ? (
        <PanelFrame ctl={ctl} mode={s.mode} />
      ) : (
        <div class="zt-row">
          <button type="button" class="zt-round zt-search-btn" title={kTexts.search} aria-label={kTexts.search} onClick={() => a.setMode("search")}>
            <Search size={16} aria-hidden="true" />
          </button>
          <Strip ctl={ctl} />
          {showsCount(s.shortcuts.length, windows) && (
            <button type="button" class="zt-count" title={kTexts.count} data-testid="taskbar-count" onClick={() => a.setMode("preview")}>
              {s.shortcuts.length + windows}
            </button>
          )}
          {s.config.show_system_pod && <SystemPod ctl={ctl} />}
          <button
            type="button"
            class={`zt-round${s.gaming ? " amber" : ""}`}
            title={s.gaming ? kTexts.gamingOn : kTexts.gamingOff}
            aria-label={s.gaming ? kTexts.gamingOn : kTexts.gamingOff}
            aria-pressed={s.gaming}
            onClick={a.toggleGaming}
          >
            <Gamepad2 size={15} aria-hidden="true" />
          </button>
          <button type="button" class="zt-round" title={kTexts.customize} aria-label={kTexts.customize} onClick={() => a.toggleMode("customize")}>
            <SlidersHorizontal size={15} aria-hidden="true" />
          </button>
          {s.config.show_system_pod && (
            <button type="button" class="zt-round" title={kTexts.restore} aria-label={kTexts.restore} onClick={a.restoreNativeTaskbar}>
              <PanelBottomClose size={15} aria-hidden="true" />
            </button>
          )}
        </div>
      )}
      {s.dragOver && <div class="zt-drop">{kTexts.drop}</div>}
    </div>
  );
}

export function TaskbarPage() {
  const ctl = useMemo(() => new TaskbarController({ insideShell: insideZivo, invoke, listen }, pageStorage()), []);
  const s = useSmallStore(ctl.store);
  useEffect(() => {
    ctl.start();
    return () => ctl.stop();
  }, [ctl]);
  useEffect(() => applyThemeVars(document.documentElement, s.theme), [s.theme]);
  return (
    <main class="zt-root" data-loaded={s.doc !== null}>
      <Capsule ctl={ctl} />
    </main>
  );
}
