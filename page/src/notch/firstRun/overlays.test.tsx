import { render } from "preact";
import { act } from "preact/test-utils";
import { describe, expect, it } from "vitest";
import { initialNotchState, NotchContext } from "../store";
import { recordingStore, testRoot } from "../test-support/recordingStore";
import { ConsentOverlay } from "./ConsentOverlay";
import { GuideOverlay } from "./GuideOverlay";

const dom = testRoot();

async function mount(node: preact.ComponentChild) {
  await act(() => render(node, dom.root));
}

function button(name: string): HTMLButtonElement {
  const found = [...dom.root.querySelectorAll("button")].find((b) => (b.getAttribute("aria-label") ?? b.textContent?.trim()) === name);
  if (!found) throw new Error(`no button "${name}"`);
  return found;
}

async function click(el: HTMLElement) {
  await act(() => el.click());
}

describe("consent overlay", () => {
  it("accepts only once the box is ticked, and unticking blocks it again", async () => {
    const { store, calls } = recordingStore();
    await mount(
      <NotchContext.Provider value={store}>
        <ConsentOverlay />
      </NotchContext.Provider>,
    );
    const accept = button("Accept & Continue");
    const box = dom.root.querySelector<HTMLInputElement>("input[type=checkbox]")!;
    expect(box.checked).toBe(false);
    expect(accept.disabled).toBe(true);
    await click(accept);
    expect(calls).toEqual([]);

    await click(box);
    expect(accept.disabled).toBe(false);
    await click(box);
    expect(accept.disabled).toBe(true);

    await click(box);
    await click(accept);
    expect(calls).toEqual(["acceptEula()"]);
  });

  it("does not accept again once the notice is no longer pending", async () => {
    const base = initialNotchState(true);
    const { store, calls } = recordingStore({ doc: { ...base.doc, has_accepted_eula: true } });
    await mount(
      <NotchContext.Provider value={store}>
        <ConsentOverlay />
      </NotchContext.Provider>,
    );
    await click(dom.root.querySelector<HTMLInputElement>("input[type=checkbox]")!);
    await click(button("Accept & Continue"));
    expect(calls).toEqual([]);
  });

  it("only closes the panel when declined in a plain browser", async () => {
    const { store, calls } = recordingStore({ insideShell: false });
    await mount(
      <NotchContext.Provider value={store}>
        <ConsentOverlay />
      </NotchContext.Provider>,
    );
    await click(button("Decline & Exit"));
    expect(calls).toEqual(["closePanel()"]);
  });
});

describe("quick guide overlay", () => {
  async function mountGuide() {
    const rec = recordingStore();
    await mount(
      <NotchContext.Provider value={rec.store}>
        <GuideOverlay />
      </NotchContext.Provider>,
    );
    return rec;
  }
  const heading = () => dom.root.querySelector("h2")!.textContent;
  const counter = () => dom.root.querySelector(".zv-guide-count")!.textContent;

  it("walks the four steps with Next and Back and finishes with Done", async () => {
    const { calls } = await mountGuide();
    expect(heading()).toBe("Hover the top pill — or scroll directly on it");
    expect(button("Back").disabled).toBe(true);
    await click(button("Next"));
    await click(button("Next"));
    expect(counter()).toBe("3/4");
    await click(button("Back"));
    expect(heading()).toBe("Replace the Windows taskbar with Zivo's dock");
    await click(button("Go to step 4"));
    expect(heading()).toBe("Customize looks & always keep control");
    expect(calls).toEqual([]);
    await click(button("Done · Start Zivo"));
    expect(calls).toEqual(["dismissGuide()"]);
  });

  it("offers the taskbar tab only on step 2; Skip there leaves the tab alone", async () => {
    const { calls } = await mountGuide();
    expect(() => button("Open Taskbar Tab")).toThrow();
    await click(button("Go to step 2"));
    await click(button("Skip"));
    expect(calls).toEqual(["dismissGuide()"]);
    await click(button("Open Taskbar Tab"));
    expect(calls).toEqual(["dismissGuide()", 'dismissGuide("taskbar")']);
  });
});
