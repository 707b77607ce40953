// A start that cannot go on: the reason in diag.log, the same reason shown to whoever started Zivo,
// and a non-zero exit instead of a process running on with no window, tray or watcher.
import { readFileSync } from "node:fs";
import path from "node:path";
import { expect, test } from "@playwright/test";
import { runZivoToExit } from "./helpers/zivoHost";

test("a notch window that cannot be built ends the start with its reason logged and shown, code 1 @wine", async () => {
  const run = await runZivoToExit({ testHooks: true, env: { ZIVO_TEST_REFUSE_WINDOW: "main" } });
  try {
    const reason = "notch window build failed: window refused by the test hooks: main";
    expect(run.code, run.stderr).toBe(1);
    // Windows' text mode ends the line with \r\n.
    expect(run.stderr).toMatch(new RegExp(`^error while building Zivo: ${reason}\r?$`, "m"));
    const log = readFileSync(path.join(run.programDataDir, "diag.log"), "utf8");
    // Once, after the start-up lines of this run.
    expect(log.match(/notch window build failed/g)).toHaveLength(1);
    expect(log).toMatch(new RegExp(`^\\[\\d+\\] ${reason}\r?$`, "m"));
    expect(log).toMatch(/^\[\d+\] boot /m);
  } finally {
    run.cleanUp();
  }
});
