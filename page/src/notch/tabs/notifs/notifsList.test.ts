import { describe, expect, it } from "vitest";
import { emptyMessage, relativeTime } from "./notifsList";

describe("notifications list", () => {
  it("shows the age of an entry in now, minutes and hours", () => {
    const now = 1_000_000 * 1000;
    const cases: Array<[number | undefined, string]> = [
      [undefined, "now"],
      [0, "now"],
      [1_000_000 - 59, "now"],
      [1_000_000 - 61, "1m"],
      [1_000_000 - 3599, "59m"],
      [1_000_000 - 7200, "2h"],
      [1_000_000 + 500, "now"], // a clock ahead of ours
    ];
    for (const [ts, want] of cases) expect(relativeTime(ts, now), String(ts)).toBe(want);
  });

  it("says why the list is empty for each scope", () => {
    expect(emptyMessage("all")).toEqual({ title: "Inbox is quiet", hint: "Incoming Discord, Gmail, Chrome, Slack & Windows alerts appear here." });
    expect(emptyMessage("")).toEqual(emptyMessage("all"));
    expect(emptyMessage("gmail")).toEqual({ title: "No gmail alerts yet", hint: "Gmail & Mail browser/app notifications appear here." });
    expect(emptyMessage("browser")).toEqual({ title: "No browser alerts yet", hint: "Chrome, Brave, Edge, Firefox & Gmail alerts appear here." });
    expect(emptyMessage("chat")).toEqual({ title: "No chat alerts yet", hint: "Incoming Discord, Gmail, Chrome, Slack & Windows alerts appear here." });
  });
});
