import preact from "@preact/preset-vite";
import { defineConfig } from "vitest/config";

export default defineConfig({
  // Relative asset URLs: the hosts serve the bundle under a per-run secret path prefix.
  base: "./",
  plugins: [preact()],
  build: {
    outDir: "dist",
    target: "es2022",
    // Every engine Zivo runs in supports modulepreload natively.
    modulePreload: { polyfill: false },
    // Read by scripts/page-bundle-size.mjs to tell what a window loads before any tab opens.
    manifest: true,
  },
  test: {
    environment: "happy-dom",
    include: ["src/**/*.test.{ts,tsx}"],
    // A cold first import on a busy two-core machine can take seconds; that is not a failure.
    testTimeout: 15000,
    // The icon package is some two thousand modules: bundle it once, together with the preact
    // entry points it imports, so there stays exactly one preact instance.
    deps: {
      optimizer: {
        web: {
          enabled: true,
          include: ["lucide-preact", "preact", "preact/hooks", "preact/jsx-runtime", "preact/test-utils"],
        },
      },
    },
  },
});
