// Zivo as a package installed it (ZIVO_EXE points into the installed tree): it serves the page that
// was installed beside its own file, answers through the bridge and registers itself to start with
// the session. scripts/test-packages.sh runs this file with ZIVO_E2E_SUBSET=installed, once for the
// unpacked .deb and once for the setup program's install under Wine.
import { expect, test } from "@playwright/test";
import { mkdtempSync, readFileSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startZivoHost, zivoExe, type ZivoHost } from "./helpers/zivoHost";

const kVersion = process.env.ZIVO_E2E_VERSION ?? "(ZIVO_E2E_VERSION not set)";
const kAccepted = JSON.stringify({ has_accepted_eula: true, has_seen_guide: true });
const kUnderWine = process.env.ZIVO_WRAPPER !== undefined;

// A file only the installed page folder holds: served back, it shows the program took that folder
// and not the page of the source tree it was built from.
const probeName = `install-probe-${process.pid}.txt`;
const probeFile = path.join(path.dirname(realpathSync(zivoExe())), "page", probeName);
// Linux writes its autostart entry here rather than into this machine's own session.
const configHome = mkdtempSync(path.join(tmpdir(), "zivo-installed-"));

let host: ZivoHost;

test.beforeAll(async () => {
  writeFileSync(probeFile, "installed page\n");
  host = await startZivoHost({
    files: { "state.json": kAccepted },
    env: { ZIVO_PAGE_DIR: "", XDG_CONFIG_HOME: configHome },
  });
});

test.afterAll(async () => {
  await host?.stop();
  rmSync(probeFile, { force: true });
  rmSync(configHome, { recursive: true, force: true });
});

async function call(cmd: string, args: Record<string, unknown>): Promise<{ status: number; body: string }> {
  const res = await fetch(host.base + "bridge/call", {
    method: "POST",
    headers: { "Content-Type": "application/json", Origin: new URL(host.url).origin },
    body: JSON.stringify({ id: 1, cmd, args, label: "e2e" }),
  });
  return { status: res.status, body: await res.text() };
}

test("the installed program serves its own page, which loads and shows the version @installed", async ({ page }) => {
  const probe = await fetch(host.base + probeName);
  expect(probe.status).toBe(200);
  expect(await probe.text()).toBe("installed page\n");

  await page.goto(host.url);
  await expect(page.locator("main.zivo-notch")).toHaveAttribute("data-loaded", "true");
  await expect(page.locator("main.zivo-notch")).toHaveAttribute("data-version", kVersion);

  const version = await call("get_app_version", {});
  expect(version.status).toBe(200);
  expect(version.body).toContain(`"${kVersion}"`);
});

test("launch at start-up registers the installed program @installed", async () => {
  const enabled = await call("set_launch_at_startup", { enabled: true });
  expect(enabled.status).toBe(200);
  expect(enabled.body).toContain("true");
  // Under Wine the Run value is read by the caller, from the registry of the prefix.
  if (kUnderWine) return;
  const entry = readFileSync(path.join(configHome, "autostart", "zivo.desktop"), "utf8");
  expect(entry).toContain(`Exec="${realpathSync(zivoExe())}"`);
});
