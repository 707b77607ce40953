import { describe, expect, it } from "vitest";
import { fallbackGlyph, friendlyName } from "./friendlyName";

describe("friendly name", () => {
  it.each([
    ["chrome.exe", "x", "Chrome"],
    ["BRAVE.EXE", "x", "Brave"],
    ["msedge.exe", "x", "Edge"],
    ["Code.exe", "x", "VS Code"],
    ["explorer.exe", "x", "Files"],
    ["WindowsTerminal.exe", "x", "Terminal"],
    ["wt.exe", "x", "Terminal"],
    ["newtab.exe", "x", "Newtab"],
    ["notepad.exe", "x", "Notepad"],
    ["GIMP-2.10.exe", "x", "GIMP-2.10"],
    ["firefox-esr", "x", "Firefox"],
    ["app.exe", "Inbox - Mail - Outlook", "Inbox"],
    ["app.exe", "A very long window title here - x", "A very long window"],
    ["", "  Report  ", "Report"],
    ["APP.EXE", " - rest", "Window"],
    ["app.exe", "", "Window"],
  ])("%j titled %j is %j", (exe, title, name) => {
    expect(friendlyName(exe, title)).toBe(name);
  });

  it("cuts a title by characters, not UTF-16 units", () => {
    expect(friendlyName("app.exe", "😀".repeat(20))).toBe("😀".repeat(18));
  });
});

describe("fallback glyph", () => {
  it.each([
    ["Spotify.exe", "spotify"],
    ["SystemSettings.exe", "settings"],
    ["calc.exe", "calculator"],
    ["msedge.exe", "globe"],
    ["explorer.exe", "folder"],
    ["powershell.exe", "terminal"],
    ["wt.exe", "terminal"],
    ["gedit", "window"],
    ["", "window"],
  ])("%j draws %s", (exe, glyph) => {
    expect(fallbackGlyph(exe)).toBe(glyph);
  });
});
