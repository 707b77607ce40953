import { describe, expect, it } from "vitest";
import { isLocked, lockRequest, lockTooltip, otherSessions, pageSourceLabel, switchTooltip } from "./sourceChip";

describe("source chip", () => {
  it("names known players, else the id's last piece cut to 14 characters", () => {
    const cases: Array<[string, string]> = [
      ["Spotify.exe", "Spotify"],
      ["Microsoft.MicrosoftEdge.Stable_8wekyb3d8bbwe!App", "Edge"],
      ["Microsoft.ZuneMusic_8wekyb3d8bbwe!Microsoft.ZuneMusic", "ZuneMusic"],
      ["AppleInc.AppleMusicWin_nzyj5cx40ttqa!App", "Apple Music"],
      ["mpv", "MPV"],
      ["foobar2000.exe", "exe"],
      ["C:\\Tools\\MyPlayer.exe", "exe"],
      ["com.example.averyveryverylongplayername", "averyveryveryl"],
      ["oddplayer", "oddplayer"],
      ["", "Media"],
      ["..!", "Media"],
    ];
    for (const [id, label] of cases) expect(pageSourceLabel(id), id).toBe(label);
  });

  it("locks to the shown source and unlocks with null", () => {
    expect(isLocked({ locked_source: "SPOTIFY.exe", source_app: "Spotify.exe" })).toBe(true);
    expect(isLocked({ locked_source: "vlc", source_app: "Spotify.exe" })).toBe(false);
    expect(isLocked({ locked_source: null, source_app: "Spotify.exe" })).toBe(false);
    expect(lockRequest({ locked_source: "spotify.exe", source_app: "Spotify.exe" })).toBeNull();
    expect(lockRequest({ locked_source: null, source_app: "Spotify.exe" })).toBe("Spotify.exe");
    expect(lockRequest({ locked_source: null, source_app: "" })).toBeNull();
    expect(lockTooltip({ locked_source: "mpv", source_app: "mpv" })).toBe("Locked to MPV (click to unlock Auto)");
    expect(lockTooltip({ locked_source: null, source_app: "mpv" })).toBe("Click to stick strictly to MPV");
  });

  it("offers up to two other sessions, only when there is more than one", () => {
    const s = (source_app: string, is_playing = false) => ({ source_app, label: source_app.toUpperCase(), title: "", is_playing });
    expect(otherSessions({ source_app: "mpv", available_sessions: [s("mpv")] })).toEqual([]);
    expect(otherSessions({ source_app: "mpv", available_sessions: [s("MPV"), s("vlc", true), s("chrome"), s("edge")] })).toEqual([
      s("vlc", true),
      s("chrome"),
    ]);
    expect(switchTooltip(s("vlc"))).toBe("Switch & stick to VLC");
    expect(switchTooltip({ ...s("vlc"), title: "Tab" })).toBe("Switch & stick to VLC (Tab)");
  });
});
