import { render } from "preact";
import { act } from "preact/test-utils";
import { describe, expect, it } from "vitest";
import type { WinNotification } from "../../../bridge/records";
import { testRoot } from "../../test-support/recordingStore";
import { clearNotifications } from "./notifEvents";
import { NotifsPanel } from "./NotifsTab";

const dom = testRoot();
const now = 2_000_000_000_000;
const entry = (id: number, app_name: string, title: string, body: string, ageSecs: number): WinNotification => ({
  id,
  app_name,
  title,
  body,
  timestamp: now / 1000 - ageSecs,
});
const kList = [entry(3, "Teams", "Standup", "", 61), entry(2, "Chrome", "Build", "passed", 7200), entry(1, "Slack", "Ana", "hi", 5)];

async function mount(theme: Record<string, unknown>, list: WinNotification[] = kList) {
  const calls: string[] = [];
  await act(() =>
    render(
      <NotifsPanel
        notifications={list}
        theme={theme}
        now={now}
        onThemeUpdate={(patch) => calls.push(`theme ${JSON.stringify(patch)}`)}
        onClearAll={() => calls.push("clear")}
      />,
      dom.root,
    ),
  );
  return calls;
}

const texts = (selector: string) => [...dom.root.querySelectorAll(selector)].map((e) => e.textContent);
const button = (name: string) => [...dom.root.querySelectorAll("button")].find((b) => b.textContent?.includes(name))!;

describe("notifications tab", () => {
  it("lists the entries in scope, newest first, with badge, age and a body only when there is one", async () => {
    await mount({ notif_scope: "chat" });
    expect(texts(".zv-notifs-entry-title")).toEqual(["Standup", "Ana"]);
    expect(texts(".zv-notifs-badge")).toEqual(["TE", "SL"]);
    expect(texts(".zv-notifs-age")).toEqual(["1m", "now"]);
    expect(texts(".zv-notifs-entry-body")).toEqual(["hi"]);
    expect(dom.root.querySelector("[data-testid=notifs-count]")!.textContent).toBe("2 captured");
    expect(button("Chat").getAttribute("aria-pressed")).toBe("true");
  });

  it("shows the scope's empty message, and Clear History only while the whole list has entries", async () => {
    await mount({ notif_scope: "gmail" });
    expect(dom.root.querySelector("[data-testid=notifs-empty]")!.textContent).toBe(
      "No gmail alerts yetGmail & Mail browser/app notifications appear here.",
    );
    expect(button("Clear History").title).toBe("Clear notification history");
    await mount({}, []);
    expect(dom.root.querySelector("[data-testid=notifs-empty]")!.textContent).toContain("Inbox is quiet");
    expect(button("Clear History")).toBeUndefined();
  });

  it("flips the two switches and sets the scope through the theme", async () => {
    const calls = await mount({ capture_windows_notifs: false });
    expect(button("Route Toasts to Zivo").textContent).toContain("OFF");
    expect(button("Hide Bottom-Right Banner").textContent).toContain("ON");
    await act(() => button("Route Toasts to Zivo").click());
    await act(() => button("Hide Bottom-Right Banner").click());
    await act(() => button("Browser").click());
    await act(() => button("Clear History").click());
    expect(calls).toEqual([
      'theme {"capture_windows_notifs":true}',
      'theme {"suppress_windows_toast_popup":false}',
      'theme {"notif_scope":"browser"}',
      "clear",
    ]);
  });

  it("Clear History empties the page even when the native call fails", async () => {
    const calls: string[] = [];
    const actions = { setNotifications: (l: unknown[]) => calls.push(`list ${l.length}`), setUnread: (n: number) => calls.push(`unread ${n}`) };
    await clearNotifications(true, actions, () => {
      calls.push("native");
      return Promise.reject(new Error("gone"));
    });
    await clearNotifications(false, actions, () => {
      calls.push("native outside the shell");
      return Promise.resolve();
    });
    expect(calls).toEqual(["native", "list 0", "unread 0", "list 0", "unread 0"]);
  });
});
