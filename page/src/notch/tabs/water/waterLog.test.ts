import { describe, expect, it } from "vitest";
import { addWater, litresText, resetToday, rollOver, shareText, todayShare, waterBars } from "./waterLog";

const monday = new Date(2026, 11, 14, 9, 0); // a Monday
const tuesday = new Date(2026, 11, 15, 0, 5);

describe("water log", () => {
  it("the first add on an empty log creates Today and later adds accumulate", () => {
    const once = addWater([], 250, monday);
    expect(once).toEqual([{ date: "2026-12-14", label: "Today", ml: 250 }]);
    expect(addWater(once, 500, monday)[0].ml).toBe(750);
    expect(resetToday(once, monday)[0].ml).toBe(0);
  });

  it("a new day relabels yesterday with its weekday, starts Today and keeps seven entries", () => {
    const week = Array.from({ length: 7 }, (_, i) => ({ date: `2026-12-0${i + 1}`, label: "x", ml: i }));
    week[6] = { date: "2026-12-14", label: "Today", ml: 900 };
    const rolled = rollOver(week, tuesday);
    expect(rolled).toHaveLength(7);
    expect(rolled[5]).toEqual({ date: "2026-12-14", label: "Mon", ml: 900 });
    expect(rolled[6]).toEqual({ date: "2026-12-15", label: "Today", ml: 0 });
    // An older file's "today" entry stays today's and gets stamped.
    expect(rollOver([{ date: "today", label: "Today", ml: 300 }], monday)).toEqual([
      { date: "2026-12-14", label: "Today", ml: 300 },
    ]);
  });

  it("shares, texts and bars follow the goal", () => {
    expect(shareText(todayShare(2100, 2000))).toBe("100% · Daily goal reached");
    expect(shareText(todayShare(500, 2000))).toBe("25% of daily target");
    expect(todayShare(100, 100)).toBe(40); // goals below 250 ml count as 250
    expect(litresText(1250, 2000)).toBe("1.25 / 2.0 L");
    const bars = waterBars(
      [
        { date: "a", label: "Monday", ml: 600 },
        { date: "b", label: "Tue", ml: 0 },
        { date: "c", label: "Today", ml: 250 },
      ],
      500,
    );
    expect(bars.map((b) => [b.label, b.heightPct, b.tone])).toEqual([
      ["Mon", 60, "reached"], // scaled against 1000 ml
      ["Tue", 8, "short"],
      ["Tod", 25, "today"],
    ]);
    expect(bars[0].tooltip).toBe("Monday: 600 ml");
  });
});
