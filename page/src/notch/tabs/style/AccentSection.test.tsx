import { render } from "preact";
import { act } from "preact/test-utils";
import { describe, expect, it } from "vitest";
import type { ZivoThemeConfig } from "../../../state/types";
import { NotchContext } from "../../store";
import { recordingStore, testRoot } from "../../test-support/recordingStore";
import { colorInputValue, kRandomPairs, shufflePatch, toggleModePatch } from "./accentChoices";
import { AccentSection } from "./AccentSection";

const dom = testRoot();

async function mount(theme: Partial<ZivoThemeConfig>, random?: () => number) {
  const rec = recordingStore();
  rec.store.state.doc = { ...rec.store.state.doc, theme: { ...rec.store.state.doc.theme, ...theme } };
  await act(() =>
    render(
      <NotchContext.Provider value={rec.store}>
        <AccentSection random={random} />
      </NotchContext.Provider>,
      dom.root,
    ),
  );
  return rec;
}

const button = (name: string) => dom.root.querySelector<HTMLButtonElement>(`button[aria-label="${name}"]`)!;

async function click(el: Element) {
  await act(() => (el as HTMLElement).click());
}

describe("accent choices", () => {
  it("writes a solid preset as the accent with the gradient off, leaving the second colour alone", async () => {
    const { calls } = await mount({ accent_gradient: false, accent_secondary: "#6366F1" });
    await click(button("Sky"));
    expect(calls).toEqual(['update({"theme":{"accent_color":"#38BDF8","accent_gradient":false}})']);
  });

  it("writes a gradient preset as both colours with the gradient on", async () => {
    const { calls } = await mount({ accent_gradient: true });
    await click(button("Ocean Pulse (#38BDF8 → #6366F1)"));
    expect(calls).toEqual(['update({"theme":{"accent_color":"#38BDF8","accent_secondary":"#6366F1","accent_gradient":true}})']);
  });

  it("shows the solid presets in solid mode and the gradients with the shuffle in gradient mode", async () => {
    await mount({ accent_gradient: false });
    const names = () => [...dom.root.querySelectorAll('[role="group"] button')].map((b) => b.getAttribute("aria-label"));
    expect(names()).toEqual(["Emerald", "Amber", "Crimson", "Sky", "Cobalt", "Bone"]);
    expect(dom.root.querySelector('input[aria-label="Pick gradient end color"]')).toBeNull();

    await mount({ accent_gradient: true });
    expect(names()).toHaveLength(7);
    expect(names()[6]).toBe("Try random color combination");
    expect(dom.root.querySelector('input[aria-label="Pick gradient end color"]')).not.toBeNull();
  });

  it("marks the matching preset whatever the letter case, and only that one", async () => {
    await mount({ accent_gradient: false, accent_color: "#38bdf8" });
    const pressed = [...dom.root.querySelectorAll('[aria-pressed="true"]')].map((b) => b.getAttribute("aria-label"));
    expect(pressed).toEqual(["Sky"]);

    // A gradient is marked only when both ends match.
    await mount({ accent_gradient: true, accent_color: "#38BDF8", accent_secondary: "#06b6d4" });
    expect(dom.root.querySelectorAll('[aria-pressed="true"]')).toHaveLength(0);
    await mount({ accent_gradient: true, accent_color: "#f59e0b", accent_secondary: "#ef4444" });
    expect([...dom.root.querySelectorAll('[aria-pressed="true"]')].map((b) => b.getAttribute("aria-label"))).toEqual([
      "Solar Sunset (#F59E0B → #EF4444)",
    ]);
  });

  it("flips the mode with the switch, keeping or supplying the second colour", async () => {
    const { calls } = await mount({ accent_gradient: false, accent_secondary: null });
    const toggle = dom.root.querySelector<HTMLButtonElement>('button[title="Switch between solid accent and dual-color gradient"]')!;
    expect(toggle.textContent).toBe("Solid");
    await click(toggle);
    expect(calls).toEqual(['update({"theme":{"accent_gradient":true,"accent_secondary":"#06B6D4"}})']);
    expect(toggleModePatch({ accent_gradient: true, accent_secondary: "#6366F1" })).toEqual({ accent_gradient: false, accent_secondary: "#6366F1" });
  });

  it("writes colours picked in the inputs to their fields", async () => {
    const { calls } = await mount({ accent_gradient: true });
    const pick = async (name: string, value: string) => {
      const input = dom.root.querySelector<HTMLInputElement>(`input[aria-label="${name}"]`)!;
      input.value = value;
      await act(() => {
        input.dispatchEvent(new Event("input", { bubbles: true }));
      });
    };
    await pick("Pick primary color", "#123456");
    await pick("Pick gradient end color", "#abcdef");
    await pick("Pick eye color", "#ff0000");
    expect(calls).toEqual([
      'update({"theme":{"accent_color":"#123456"}})',
      'update({"theme":{"accent_secondary":"#ABCDEF","accent_gradient":true}})',
      'update({"theme":{"eye_color":"#FF0000"}})',
    ]);
  });

  it("shuffles to each random pair across the whole range, with the gradient on", async () => {
    // Each seventh of [0, 1) gives its own pair; the very ends of the range stay inside the list.
    const seen = kRandomPairs.map((_, i) => shufflePatch(() => (i + 0.5) / kRandomPairs.length));
    expect(seen.map((p) => [p.accent_color, p.accent_secondary])).toEqual(kRandomPairs.map((pair) => [...pair]));
    expect(seen.every((p) => p.accent_gradient === true)).toBe(true);
    expect(shufflePatch(() => 0).accent_color).toBe(kRandomPairs[0][0]);
    expect(shufflePatch(() => 0.9999999).accent_color).toBe(kRandomPairs[6][0]);

    const { calls } = await mount({ accent_gradient: true }, () => 0.5);
    await click(button("Try random color combination"));
    expect(calls).toEqual(['update({"theme":{"accent_color":"#F43F5E","accent_secondary":"#FB923C","accent_gradient":true}})']);
  });

  it.each([
    ["#38BDF8", "#38bdf8"],
    ["#abc", "#aabbcc"],
    [" #22C55E ", "#22c55e"],
    ["red", "#06b6d4"],
    [null, "#06b6d4"],
    ["", "#06b6d4"],
  ])("shows theme colour %j in a colour input as %s", (value, shown) => {
    expect(colorInputValue(value, "#06B6D4")).toBe(shown);
  });
});
