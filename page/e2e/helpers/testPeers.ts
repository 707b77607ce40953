// Playwright's global set-up: the session bus, stand-in system bus and PulseAudio of
// scripts/test-peers.sh, started once for the whole run. Their addresses go into this process's
// environment, which every Zivo host the tests start inherits; the returned function stops them.

import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const pageDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const script = path.resolve(pageDir, "../scripts/test-peers.sh");

export default function startTestPeers(): () => void {
  const dir = path.resolve(pageDir, "test-results/peers");
  execFileSync(script, ["start", dir], { stdio: "inherit" });
  for (const line of readFileSync(path.join(dir, "env"), "utf8").split("\n")) {
    const eq = line.indexOf("=");
    if (eq > 0) process.env[line.slice(0, eq)] = line.slice(eq + 1);
  }
  return () => execFileSync(script, ["stop", dir], { stdio: "inherit" });
}
