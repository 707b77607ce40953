import { describe, expect, it } from "vitest";
import { backStep, goToStep, guideCounter, nextStep, primaryLabel } from "./guideSteps";

describe("quick guide steps", () => {
  it("walks forward one step at a time and dismisses from the last step", () => {
    const seen: string[] = [];
    let step = 1;
    for (;;) {
      seen.push(`${guideCounter(step)} ${primaryLabel(step)}`);
      const move = nextStep(step);
      if (move.kind === "dismiss") break;
      step = move.step;
    }
    expect(seen).toEqual(["1/4 Next", "2/4 Next", "3/4 Next", "4/4 Done · Start Zivo"]);
  });

  it("goes back one step and stays on the first", () => {
    expect([4, 3, 2, 1].map(backStep)).toEqual([3, 2, 1, 1]);
  });

  it("jumps to a dot's step and holds anything outside to the ends", () => {
    expect([1, 3, 4, 0, 9, -2].map(goToStep)).toEqual([1, 3, 4, 1, 4, 1]);
  });
});
