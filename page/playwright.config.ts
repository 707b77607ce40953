import { defineConfig } from "@playwright/test";

// Drives the system's Chromium: nothing is ever downloaded.
export default defineConfig({
  testDir: "e2e",
  // The buses and PulseAudio every Zivo host of the run talks to (scripts/test-peers.sh).
  globalSetup: "./e2e/helpers/testPeers.ts",
  workers: 1,
  fullyParallel: false,
  reporter: [["list"], ["json", { outputFile: process.env.ZIVO_E2E_JSON ?? "test-results/results.json" }]],
  // ZIVO_E2E_SUBSET=wine runs only the tests tagged @wine (the Windows build under Wine).
  grep: process.env.ZIVO_E2E_SUBSET ? new RegExp(`@${process.env.ZIVO_E2E_SUBSET}`) : undefined,
  // @installed needs an installed program (scripts/test-packages.sh), not the build's.
  grepInvert: process.env.ZIVO_E2E_SUBSET === "installed" ? undefined : /@installed/,
  timeout: process.env.ZIVO_WRAPPER ? 120_000 : 30_000,
  use: {
    headless: true,
    launchOptions: {
      executablePath: "/usr/lib/chromium/chromium",
      args: [
        "--no-sandbox",
        "--disable-gpu",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--no-first-run",
      ],
    },
  },
});
