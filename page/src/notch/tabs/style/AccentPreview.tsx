// A small, wordless picture of the panel's accent-painted parts (active tab, slider, switch,
// resting glow), so a choice can be judged before the panel is closed. Decorative only.

export function AccentPreview() {
  return (
    <div class="zv-accent-preview" aria-hidden="true">
      <div class="zv-ap-notch">
        <span class="zv-ap-glow" />
      </div>
      <div class="zv-ap-card">
        <div class="zv-ap-tabs">
          <span class="zv-ap-tab" />
          <span class="zv-ap-tab on" />
          <span class="zv-ap-tab" />
          <span class="zv-ap-tab" />
        </div>
        <div class="zv-ap-row">
          <span class="zv-ap-slider">
            <span class="zv-ap-slider-fill" />
          </span>
          <span class="zv-ap-switch">
            <span class="zv-ap-knob" />
          </span>
        </div>
        <div class="zv-ap-lines">
          <span />
          <span />
        </div>
      </div>
    </div>
  );
}
