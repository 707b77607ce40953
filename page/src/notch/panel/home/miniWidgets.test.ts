import { describe, expect, it } from "vitest";
import { currentMini, stepMini } from "./miniWidgets";

describe("home mini widgets", () => {
  it.each([
    ["weather", "weather"],
    ["media", "calendar"], // a tab without a mini view
    [undefined, "calendar"],
  ])("stored %s shows %s", (stored, shown) => {
    expect(currentMini(stored).id).toBe(shown);
  });

  it("steps with wrap-around in both directions", () => {
    expect(stepMini("system", 1).id).toBe("calendar");
    expect(stepMini("calendar", -1).id).toBe("system");
    expect(stepMini("notes", 1).id).toBe("focus");
    expect(stepMini("bogus", 1).id).toBe("weather");
  });
});
