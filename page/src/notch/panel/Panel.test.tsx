import { render } from "preact";
import { act } from "preact/test-utils";
import { describe, expect, it } from "vitest";
import { initialNotchState, NotchContext, type NotchState } from "../store";
import { recordingStore, testRoot } from "../test-support/recordingStore";
import { Panel } from "./Panel";

const dom = testRoot();

async function mountPanel(patch: Partial<NotchState> = {}) {
  const rec = recordingStore({ insideShell: false, ...patch });
  await act(() =>
    render(
      <NotchContext.Provider value={rec.store}>
        <Panel />
      </NotchContext.Provider>,
      dom.root,
    ),
  );
  return rec;
}

async function wheel(target: Element, deltaY: number) {
  await act(() => {
    target.dispatchEvent(new WheelEvent("wheel", { deltaY, bubbles: true, cancelable: true }));
  });
}

describe("panel header", () => {
  it("steps to the next and previous tab with the wheel outside the strip, cyclically", async () => {
    const { calls } = await mountPanel({ activeTab: "home" });
    const clock = dom.root.querySelector(".zv-clock")!;
    await wheel(clock, 100);
    await wheel(clock, -100);
    // From home, up wraps to the last tab: the studio.
    expect(calls).toEqual(['switchTab("media")', 'switchTab("studio")']);
  });

  it("scrolls the strip with the wheel over it and does not switch tabs", async () => {
    const { calls } = await mountPanel();
    await wheel(dom.root.querySelector(".zv-strip-track")!, 100);
    expect(calls.filter((c) => c.startsWith("switchTab"))).toEqual([]);
  });

  it("lists home and the enabled dock entries in dock order, labelled by custom label", async () => {
    const base = initialNotchState(false).doc;
    const dock_items = [
      { id: "notifs", enabled: true, custom_label: "Inbox", icon: null },
      { id: "media", enabled: true, custom_label: null, icon: null },
      { id: "media", enabled: false, custom_label: null, icon: null },
      { id: "bogus", enabled: true, custom_label: null, icon: null },
    ];
    await mountPanel({ doc: { ...base, widgets: { ...base.widgets, dock_items } } });
    const tabs = [...dom.root.querySelectorAll('[role="tab"]')].map((t) => t.getAttribute("aria-label"));
    expect(tabs.slice(0, 3)).toEqual(["Home", "Inbox", "Media"]);
    expect(tabs).not.toContain("bogus");
    expect(tabs.filter((t) => t === "Media")).toHaveLength(1);
  });

  it("marks notifs while unread and system while an update is available", async () => {
    const update = { current_version: "1.0.28", latest_version: "1.1.0", update_available: true, notes: "", download_url: null, sha256: null };
    const base = initialNotchState(false).doc;
    const dock_items = ["notifs", "system", "media"].map((id) => ({ id, enabled: true, custom_label: null, icon: null }));
    const doc = { ...base, widgets: { ...base.widgets, dock_items } };
    const dots = async (patch: Partial<NotchState>) => {
      await mountPanel({ doc, ...patch });
      return [...dom.root.querySelectorAll(".zv-tab-dot")].map((d) => d.closest("[data-tab]")!.getAttribute("data-tab"));
    };
    expect(await dots({ unread: 0, update: null })).toEqual([]);
    expect(await dots({ unread: 2, update })).toEqual(["notifs", "system"]);
  });

  it("toggles between studio and home with the plus button", async () => {
    const { calls } = await mountPanel({ activeTab: "weather" });
    await act(() => dom.root.querySelector<HTMLButtonElement>(".zv-plus")!.click());
    expect(calls).toEqual(['switchTab("studio")']);
    await act(() => render(null, dom.root));
    const second = await mountPanel({ activeTab: "studio" });
    await act(() => dom.root.querySelector<HTMLButtonElement>(".zv-plus")!.click());
    expect(second.calls).toEqual(['switchTab("home")']);
  });
});
