// A page whose first loads of the state document fail must not save the page defaults over the
// user's state.json: it asks again, and saves only once the user's document has arrived.
import { expect, test, type Page } from "@playwright/test";
import { readFileSync } from "node:fs";
import path from "node:path";
import { startZivoHost, type ZivoHost } from "./helpers/zivoHost";

test.use({ viewport: { width: 780, height: 300 } });

let host: ZivoHost | null = null;

test.afterEach(async () => {
  await host?.stop();
  host = null;
});

const userState = JSON.stringify(
  {
    todos: [{ id: "u1", text: "Pay the rent", done: false, created_at: 5 }],
    water_history: [{ date: "2026-12-12", label: "Sat", ml: 1900 }],
    has_accepted_eula: true,
    has_seen_guide: true,
    theme: { accent_color: "#F59E0B" },
    widgets: { quick_note: "call the plumber" },
  },
  null,
  2,
);

function stateText(h: ZivoHost): string {
  return readFileSync(path.join(h.programDataDir, "state.json"), "utf8");
}

async function emitToPage(page: Page, event: string, payload: unknown) {
  const status = await page.evaluate(
    async ([emit, body]) => {
      const res = await fetch("bridge/emit", {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ emit, payload: body, label: "main" }),
      });
      return res.status;
    },
    [event, payload] as const,
  );
  expect(status).toBe(204);
}

const accent = (page: Page) =>
  page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue("--zivo-accent").trim());

test("failed loads are asked again and nothing is saved until the user's document arrived", async ({ page }) => {
  host = await startZivoHost({ files: { "state.json": userState } });
  // The host refuses nothing; the connection to it fails, as it does while Zivo is still starting.
  let failLoads = true;
  let failedLoads = 0;
  const saves: unknown[] = [];
  await page.route("**/bridge/call", async (route) => {
    const call = route.request().postDataJSON();
    if (call.cmd === "get_persisted_state" && failLoads) {
      failedLoads++;
      return route.abort("connectionrefused");
    }
    if (call.cmd === "save_persisted_state") saves.push(call.args.next);
    return route.continue();
  });

  await page.goto(host.url);
  await expect(page.locator("main.zivo-notch")).toHaveAttribute("data-loaded", "true");
  // The page runs on its defaults meanwhile, terms included, and stays usable: accept them.
  await emitToPage(page, "zivo://hover", true);
  const consent = page.getByRole("dialog", { name: "Privacy Notice & License Agreement (EULA)" });
  await expect(consent).toBeVisible();
  await consent.getByText("I have read and agree to the Zivo Privacy Notice & EULA").click();
  await consent.getByRole("button", { name: "Accept & Continue" }).click();
  await expect(page.getByRole("dialog", { name: "Hover the top pill — or scroll directly on it" })).toBeVisible();
  await emitToPage(page, "zivo://toggle-autohide", true);
  await expect.poll(() => failedLoads).toBeGreaterThanOrEqual(3);
  expect(saves).toEqual([]);
  expect(stateText(host)).toBe(userState);

  failLoads = false;
  await expect.poll(() => accent(page)).toBe("#F59E0B");
  await expect(page.getByRole("dialog")).toHaveCount(0);
  await emitToPage(page, "zivo://toggle-autohide", true);
  await expect.poll(() => JSON.parse(stateText(host!)).theme.auto_hide_maximized).toBe(false);
  const saved = JSON.parse(stateText(host));
  expect(saved.todos).toEqual([{ id: "u1", text: "Pay the rent", done: false, created_at: 5 }]);
  expect(saved.water_history).toEqual([{ date: "2026-12-12", label: "Sat", ml: 1900 }]);
  expect(saved.widgets.quick_note).toBe("call the plumber");
  expect(saved.theme.accent_color).toBe("#F59E0B");
  expect(saves).toHaveLength(1);
});
