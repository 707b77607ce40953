// Accent & Gradient: the solid/gradient switch, the colour pickers and the preset swatches. Every
// choice is written through the store's update at once, so the whole page repaints with it.

import { Check, Shuffle } from "lucide-preact";
import { useNotch } from "../../store";
import {
  colorInputValue,
  gradientPatch,
  gradientSelected,
  gradientTooltip,
  isGradient,
  kAccentFallbacks,
  kGradientPresets,
  kSolidPresets,
  pickedColor,
  shufflePatch,
  solidPatch,
  solidSelected,
  toggleModePatch,
  type ThemePatch,
} from "./accentChoices";

interface ColorFieldProps {
  label: string;
  tooltip: string;
  value: string;
  onPick(color: string): void;
}

function ColorField({ label, tooltip, value, onPick }: ColorFieldProps) {
  return (
    <label class="zv-color" title={tooltip}>
      <input type="color" value={value} aria-label={tooltip} onInput={(e) => onPick(pickedColor(e.currentTarget.value))} />
      <span class="zv-color-dot" style={{ background: value }} aria-hidden="true" />
      <span class="zv-color-label">{label}</span>
    </label>
  );
}

export function AccentSection({ random = Math.random }: { random?: () => number }) {
  const { state, actions } = useNotch();
  const theme = state.doc.theme;
  const gradient = isGradient(theme);
  const write = (patch: ThemePatch) => actions.update({ theme: patch });
  const accent = colorInputValue(theme?.accent_color, kAccentFallbacks.accent);

  const chosen = gradient ? kGradientPresets.find((p) => gradientSelected(theme, p)) : kSolidPresets.find((p) => solidSelected(theme, p));

  return (
    <section class="zv-style-section" aria-labelledby="zv-accent-title">
      <header class="zv-style-head">
        <h3 id="zv-accent-title">Accent &amp; Gradient</h3>
        <button
          type="button"
          class={`zv-mode${gradient ? " on" : ""}`}
          title="Switch between solid accent and dual-color gradient"
          onClick={() => write(toggleModePatch(theme))}
        >
          <span class="zv-mode-dot" aria-hidden="true" />
          {gradient ? "Gradient" : "Solid"}
        </button>
      </header>

      <div class="zv-color-row">
        <ColorField label="1" tooltip="Pick primary color" value={accent} onPick={(c) => write({ accent_color: c })} />
        {gradient && (
          <ColorField
            label="2"
            tooltip="Pick gradient end color"
            value={colorInputValue(theme?.accent_secondary, kAccentFallbacks.secondary)}
            onPick={(c) => write({ accent_secondary: c, accent_gradient: true })}
          />
        )}
        <ColorField label="Eyes" tooltip="Pick eye color" value={colorInputValue(theme?.eye_color, kAccentFallbacks.eye)} onPick={(c) => write({ eye_color: c })} />
      </div>

      {gradient ? (
        <div class="zv-swatches" role="group" aria-label="Gradient presets">
          {kGradientPresets.map((p) => {
            const on = gradientSelected(theme, p);
            const tip = gradientTooltip(p);
            return (
              <button
                key={p.name}
                type="button"
                class={`zv-swatch${on ? " on" : ""}`}
                title={tip}
                aria-label={tip}
                aria-pressed={on}
                style={{ "--zv-swatch": `linear-gradient(135deg, ${p.start}, ${p.end})`, "--zv-swatch-glow": p.start }}
                onClick={() => write(gradientPatch(p))}
              >
                {on && <Check size={14} strokeWidth={3} aria-hidden="true" />}
              </button>
            );
          })}
          <button type="button" class="zv-swatch zv-shuffle" title="Try random color combination" aria-label="Try random color combination" onClick={() => write(shufflePatch(random))}>
            <Shuffle size={14} strokeWidth={2.2} aria-hidden="true" />
          </button>
        </div>
      ) : (
        <div class="zv-swatches" role="group" aria-label="Solid accents">
          {kSolidPresets.map((p) => {
            const on = solidSelected(theme, p);
            return (
              <button
                key={p.name}
                type="button"
                class={`zv-swatch${on ? " on" : ""}`}
                title={p.name}
                aria-label={p.name}
                aria-pressed={on}
                style={{ "--zv-swatch": p.color, "--zv-swatch-glow": p.color }}
                onClick={() => write(solidPatch(p))}
              >
                {on && <Check size={14} strokeWidth={3} aria-hidden="true" />}
              </button>
            );
          })}
        </div>
      )}

      <p class="zv-accent-now" aria-live="polite">
        <span class="zv-accent-now-bar" aria-hidden="true" />
        {chosen && <span class="zv-accent-now-name">{chosen.name}</span>}
        <span class="zv-accent-now-hex">{gradient ? `${theme?.accent_color ?? ""} → ${theme?.accent_secondary ?? kAccentFallbacks.secondary}` : (theme?.accent_color ?? "")}</span>
      </p>
    </section>
  );
}
