// The resting pill's idle drawing. The drawn pairs blink at random intervals; the visor sweeps.

import { useEffect, useState } from "preact/hooks";
import { mediaAddress } from "../../bridge/mediaAddress";
import { whileVisible } from "../../common/pageVisibility";
import { clockText } from "../clockText";

export interface IdleEyesProps {
  style: string;
  customIdleFile: string | null;
  clock: Date;
  /** The Style tab's small preview. */
  compact?: boolean;
}

const kBlinkSquash: Record<string, number> = { sixeyes: 0.08, cursed: 0.1, crimson: 0.1, cyber: 0.12 };
const kBlinkMinMs = 6500;
const kBlinkSpreadMs = 5000;
const kBlinkHoldMs = 120;

/** The style actually drawn: unknown styles and custom idle without a file fall back to the visor. */
export function drawnEyeStyle(style: string, customIdleFile: string | null): string {
  if (style === "custom_idle") return customIdleFile ? "custom_idle" : "visor";
  return style in kBlinkSquash || style === "clock" ? style : "visor";
}

function useBlink(style: string): boolean {
  const [closed, setClosed] = useState(false);
  useEffect(() => {
    if (!(style in kBlinkSquash)) return;
    // A hidden page blinks for no one; the eyes open and wait again when it shows.
    return whileVisible(() => {
      let timer = 0;
      const wait = () => {
        timer = window.setTimeout(() => {
          setClosed(true);
          timer = window.setTimeout(() => {
            setClosed(false);
            wait();
          }, kBlinkHoldMs);
        }, kBlinkMinMs + Math.random() * kBlinkSpreadMs);
      };
      wait();
      return () => {
        window.clearTimeout(timer);
        setClosed(false);
      };
    });
  }, [style]);
  return closed;
}

function SixEye({ flip }: { flip: boolean }) {
  return (
    <svg width="26" height="14" viewBox="0 0 26 14" style={flip ? { transform: "scaleX(-1)" } : undefined}>
      <defs>
        <radialGradient id="zivo-six-glow">
          <stop offset="0" stop-color="var(--zivo-eye)" stop-opacity="0.65" />
          <stop offset="0.65" stop-color="var(--zivo-eye)" stop-opacity="0.18" />
          <stop offset="1" stop-color="var(--zivo-eye)" stop-opacity="0" />
        </radialGradient>
        <clipPath id="zivo-six-ball">
          <ellipse cx="13" cy="8" rx="8.5" ry="4.5" />
        </clipPath>
      </defs>
      <ellipse cx="13" cy="8" rx="12" ry="7" fill="url(#zivo-six-glow)" />
      <ellipse cx="13" cy="8" rx="8.5" ry="4.5" fill="#082F49" />
      <g clip-path="url(#zivo-six-ball)">
        <circle cx="13" cy="8" r="4.3" fill="var(--zivo-eye)" />
        <circle cx="13" cy="8" r="3.1" fill="none" stroke="#E0F2FE" stroke-width="0.7" stroke-dasharray="1.8 1.4" />
        <circle cx="13" cy="8" r="1.4" fill="#0C4A6E" />
        <circle cx="11.6" cy="6.7" r="1.1" fill="#fff" />
        <circle cx="14.3" cy="9.2" r="0.55" fill="#BAE6FD" />
      </g>
      <path d="M3.5 6.2 Q 12 0.8 23 4.4" fill="none" stroke="#E0F2FE" stroke-width="1.6" stroke-linecap="round" />
    </svg>
  );
}

function CursedEye({ flip }: { flip: boolean }) {
  return (
    <svg width="28" height="18" viewBox="0 0 28 18" style={flip ? { transform: "scaleX(-1)" } : undefined}>
      <path d="M2 7 L9 2.5 L22 3.5 L26 7.5 L17 11 L6 10.5 Z" fill="#DC2626" />
      <rect x="13.4" y="4.6" width="1.2" height="4.4" rx="0.6" fill="#09090B" />
      <circle cx="16.2" cy="5.2" r="0.8" fill="#FCA5A5" />
      <path d="M9 14.2 Q 14 11.6 19 14.2 Q 14 16.8 9 14.2 Z" fill="#EF4444" opacity="0.92" />
      <circle cx="14" cy="14.2" r="0.9" fill="#09090B" />
    </svg>
  );
}

function CrimsonEye() {
  const dot = (deg: number) => {
    const r = (deg * Math.PI) / 180;
    return <circle cx={9 + 4.6 * Math.sin(r)} cy={9 - 4.6 * Math.cos(r)} r="1.25" fill="#09090B" />;
  };
  return (
    <svg width="18" height="18" viewBox="0 0 18 18">
      <circle cx="9" cy="9" r="7.5" fill="#DC2626" stroke="#7F1D1D" stroke-width="1" />
      <circle cx="9" cy="9" r="4.6" fill="none" stroke="#09090B" stroke-width="0.8" />
      {dot(0)}
      {dot(120)}
      {dot(240)}
      <circle cx="9" cy="9" r="1.6" fill="#09090B" />
      <circle cx="6.2" cy="5.8" r="1" fill="#FEE2E2" />
    </svg>
  );
}

function CyberEye({ flip }: { flip: boolean }) {
  return (
    <svg width="22" height="10" viewBox="0 0 22 10" style={flip ? { transform: "scaleX(-1)" } : undefined}>
      <path d="M0.8 9.2 Q 8 2.2 21.2 0.8 Q 15.5 7.6 0.8 9.2 Z" fill="var(--zivo-eye)" style={{ filter: "drop-shadow(0 0 2.5px var(--zivo-eye))" }} />
    </svg>
  );
}

const kLabels: Record<string, string> = {
  sixeyes: "Six Eyes idle",
  cursed: "Cursed Twin idle",
  crimson: "Crimson Wheel idle",
  cyber: "Cyber Slit idle",
};

export function IdleEyes({ style, customIdleFile, clock, compact }: IdleEyesProps) {
  const drawn = drawnEyeStyle(style, customIdleFile);
  const closed = useBlink(drawn);
  const scale = compact ? " zivo-eyes-compact" : "";

  if (drawn === "visor") {
    return (
      <div class={`zivo-eyes zivo-visor${scale}`} role="img" aria-label="Zivo visor resting">
        <span class="zivo-visor-bar" />
      </div>
    );
  }
  if (drawn === "clock") {
    return (
      <div class={`zivo-eyes zivo-eyes-clock${scale}`}>
        <span class="zivo-eyes-dot" />
        <span class="zivo-tabular">{clockText(clock)}</span>
      </div>
    );
  }
  if (drawn === "custom_idle") {
    return (
      <div class={`zivo-eyes${scale}`}>
        <img class="zivo-eyes-custom" src={mediaAddress(customIdleFile) ?? ""} alt="Zivo custom idle" />
      </div>
    );
  }
  const pair =
    drawn === "sixeyes" ? [<SixEye flip={false} />, <SixEye flip />]
    : drawn === "cursed" ? [<CursedEye flip={false} />, <CursedEye flip />]
    : drawn === "crimson" ? [<CrimsonEye />, <CrimsonEye />]
    : [<CyberEye flip />, <CyberEye flip={false} />];
  const k = compact ? 0.78 : 1;
  const gap = drawn === "sixeyes" ? 16 : drawn === "cyber" ? 14 : 10;
  return (
    <div
      class="zivo-eyes zivo-eyes-pair"
      role="img"
      aria-label={kLabels[drawn]}
      style={{ gap: `${gap}px`, transform: `scale(${k}, ${closed ? k * kBlinkSquash[drawn] : k})` }}
    >
      {pair}
    </div>
  );
}
