import { describe, expect, it } from "vitest";
import { LyricsPage } from "./lyrics/LyricsPage";
import { NotchPage } from "./notch/NotchPage";
import { loadPage, windowLabel } from "./router";
import { TaskbarPage } from "./taskbar/TaskbarPage";

describe("window label", () => {
  it.each([
    ["?window=taskbar", "taskbar"],
    ["?window=lyrics", "lyrics"],
    ["?foo=1&window=lyrics", "lyrics"],
    ["", "main"],
    ["?window=", "main"],
    ["?window=main", "main"],
    ["?window=Taskbar", "main"],
    ["?window=settings", "main"],
    ["?view=taskbar", "main"],
  ])("%j is the %s window", (search, label) => {
    expect(windowLabel(search)).toBe(label);
  });
});

describe("page choice", () => {
  it.each([
    ["?window=taskbar", TaskbarPage],
    ["?window=lyrics", LyricsPage],
    ["?window=anything", NotchPage],
    ["", NotchPage],
  ])("%j loads its own page", async (search, page) => {
    expect(await loadPage(search)).toBe(page);
  });
});
