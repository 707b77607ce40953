import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { normalizeDock } from "../dockTabs";
import { TabStrip } from "./TabStrip";

// happy-dom lays nothing out: the strip's and buttons' boxes are set by hand, and the resize
// observer is driven by the test.
let observed: Array<{ target: Element; fire: () => void }> = [];
class TestResizeObserver {
  constructor(private readonly callback: ResizeObserverCallback) {}
  observe(target: Element) {
    observed.push({ target, fire: () => this.callback([], this as unknown as ResizeObserver) });
  }
  unobserve() {}
  disconnect() {
    observed = [];
  }
}

function box(el: Element, values: Record<string, number>) {
  for (const [name, value] of Object.entries(values)) Object.defineProperty(el, name, { configurable: true, value });
}

let root: HTMLElement;
beforeEach(() => {
  vi.stubGlobal("ResizeObserver", TestResizeObserver);
  root = document.createElement("div");
  document.body.append(root);
});
afterEach(async () => {
  await act(() => render(null, root));
  root.remove();
  observed = [];
  vi.unstubAllGlobals();
});

describe("tab strip", () => {
  it("recentres the active tab and refades its edges when the strip's own width changes, and only then", async () => {
    const dock = normalizeDock(undefined);
    await act(() => render(<TabStrip dock={dock} active="home" dotted={new Set()} reduced={false} onSelect={() => {}} />, root));
    const strip = root.querySelector(".zv-strip") as HTMLElement;
    // The width the strip was observed with at mount.
    box(strip, { clientWidth: 200 });
    await act(() => observed[0].fire());
    const scrolls: ScrollToOptions[] = [];
    strip.scrollTo = ((o: ScrollToOptions) => scrolls.push(o)) as typeof strip.scrollTo;
    const buttons = [...root.querySelectorAll<HTMLButtonElement>(".zv-tab")];
    buttons.forEach((b, i) => box(b, { offsetLeft: 40 * i, offsetWidth: 36 }));
    const active = buttons[4];
    box(strip, { clientWidth: 200, scrollWidth: 40 * buttons.length });

    await act(() => render(<TabStrip dock={dock} active={active.dataset.tab!} dotted={new Set()} reduced={false} onSelect={() => {}} />, root));
    expect(scrolls.at(-1)).toEqual({ left: 160 + 18 - 100, behavior: "smooth" });
    expect(observed.map((o) => o.target)).toEqual([strip]);

    // A height-only change leaves the scroll alone.
    const placed = scrolls.length;
    await act(() => observed[0].fire());
    expect(scrolls).toHaveLength(placed);

    box(strip, { clientWidth: 120 });
    await act(() => observed[0].fire());
    expect(scrolls.at(-1)).toEqual({ left: 160 + 18 - 60, behavior: "auto" });
    const glide = root.querySelector(".zv-strip-glide") as HTMLElement;
    expect(glide.style.transform).toBe("translateX(160px)");
    // Only an edge with more tabs beyond it fades.
    expect(strip.classList.contains("more-end")).toBe(true);
    box(strip, { clientWidth: 40 * buttons.length });
    await act(() => observed[0].fire());
    expect([...strip.classList]).toEqual(["zv-strip"]);
  });
});
