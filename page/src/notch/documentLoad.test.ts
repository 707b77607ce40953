import { describe, expect, it } from "vitest";
import { loadRetryDelayMs } from "./documentLoad";

describe("load retry", () => {
  it.each([
    [1, 250],
    [2, 500],
    [3, 1000],
    [5, 4000],
    [40, 4000],
  ])("after %i failures waits %i ms", (failures, ms) => {
    expect(loadRetryDelayMs(failures)).toBe(ms);
  });
});
