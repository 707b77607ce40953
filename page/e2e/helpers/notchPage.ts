// The notch page in a test's browser, connected to a browser host.

import { expect, type Page } from "@playwright/test";
import type { ZivoHost } from "./zivoHost";

/** What the native hover watcher would say, sent through the host's bus like a page would. */
export async function hover(h: ZivoHost, over: boolean): Promise<void> {
  const res = await fetch(h.base + "bridge/emit", {
    method: "POST",
    headers: { "Content-Type": "application/json", Origin: new URL(h.url).origin },
    body: JSON.stringify({ emit: "zivo://hover", payload: over, label: "e2e" }),
  });
  expect(res.status).toBeLessThan(300);
}

/** Loads the page and waits until it has its document and its event stream is attached. */
export async function openPage(page: Page, h: ZivoHost): Promise<void> {
  await page.goto(h.url);
  await expect(page.locator("main.zivo-notch")).toHaveAttribute("data-loaded", "true");
  // Events sent before the page's stream is attached would not reach it.
  await expect
    .poll(async () => {
      const windows: { label: string; attached: boolean }[] = (await (await fetch(h.base + "debug/windows")).json()).windows ?? [];
      return windows.some((w) => w.label === "main" && w.attached);
    })
    .toBe(true);
}
