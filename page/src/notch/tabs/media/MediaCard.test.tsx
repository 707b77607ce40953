import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { MediaSnapshot } from "../../../bridge/records";
import { defaultMediaSnapshot } from "../../pageDefaults";
import { NotchContext } from "../../store";
import { recordingStore, testRoot } from "../../test-support/recordingStore";
import { MediaCard } from "./MediaCard";

const invoked = vi.hoisted(() => [] as Array<[string, unknown]>);
vi.mock("../../../bridge/client", () => ({
  invoke: (cmd: string, args: unknown) => {
    invoked.push([cmd, args]);
    return Promise.resolve(null);
  },
}));

const dom = testRoot();

const song: MediaSnapshot = {
  ...defaultMediaSnapshot(),
  has_session: true,
  title: "Sine One",
  artist: "Zivo Tester",
  source_app: "mpv",
  is_playing: true,
  position_secs: 30,
  duration_secs: 200,
  thumbnail_data_url: "data:image/png;base64,AA==",
  available_sessions: [
    { source_app: "mpv", label: "MPV", title: "", is_playing: true },
    { source_app: "oddplayer", label: "Oddplayer", title: "", is_playing: false },
  ],
};

async function mount(media: MediaSnapshot, insideShell = true) {
  invoked.length = 0;
  const rec = recordingStore({ media, insideShell });
  await act(() =>
    render(
      <NotchContext.Provider value={rec.store}>
        <MediaCard bars={<i data-testid="bars" />} />
      </NotchContext.Provider>,
      dom.root,
    ),
  );
  return rec;
}

const byLabel = (name: string) => dom.root.querySelector<HTMLElement>(`[aria-label="${name}"]`)!;
const byTestId = (id: string) => dom.root.querySelector<HTMLElement>(`[data-testid="${id}"]`)!;
const click = (el: Element) => act(() => (el as HTMLElement).click());

function clickBarAt(fraction: number) {
  const bar = byTestId("media-seek");
  bar.getBoundingClientRect = () => ({ left: 100, width: 200, top: 0, height: 5, right: 300, bottom: 5, x: 100, y: 0, toJSON: () => ({}) });
  return act(() => {
    bar.dispatchEvent(new MouseEvent("click", { bubbles: true, clientX: 100 + 200 * fraction }));
  });
}

afterEach(() => vi.useRealTimers());

describe("now-playing card", () => {
  it("says nothing plays without a session", async () => {
    await mount(defaultMediaSnapshot());
    expect(dom.root.textContent).toContain("Nothing playing");
    expect(dom.root.textContent).toContain("Play audio or video anywhere — YouTube, browser, Spotify, or local files.");
    expect(dom.root.querySelector('[aria-label="Seek track"]')).toBeNull();
  });

  it("shows the track with its art, source and the bars slot", async () => {
    await mount(song);
    expect(byTestId("media-title").textContent).toBe("Sine One");
    expect(byTestId("media-artist").textContent).toBe("Zivo Tester");
    expect(byTestId("media-art").getAttribute("src")).toBe("data:image/png;base64,AA==");
    expect(byTestId("media-source").textContent).toBe("MPV");
    expect(byTestId("media-source").querySelector('[data-slot="source-bars"] [data-testid="bars"]')).not.toBeNull();
    expect(byLabel("Pause")).not.toBeNull();
  });

  it("sends the transport and seek requests to the native side", async () => {
    await mount(song);
    await click(byLabel("Previous"));
    await click(byLabel("Pause"));
    await click(byLabel("Next"));
    await clickBarAt(0.25);
    expect(invoked).toEqual([
      ["control_media", { action: "prev", seekSecs: null }],
      ["control_media", { action: "toggle", seekSecs: null }],
      ["control_media", { action: "next", seekSecs: null }],
      ["control_media", { action: "seek", seekSecs: 50 }],
    ]);
  });

  it("does not seek a track without a length, and calls nothing outside the shell", async () => {
    await mount({ ...song, duration_secs: 0 });
    await clickBarAt(0.5);
    expect(invoked).toEqual([]);
    await mount(song, false);
    await click(byLabel("Next"));
    expect(invoked).toEqual([]);
  });

  it("locks the source, unlocks it, and switches to another session", async () => {
    await mount(song);
    await click(byTestId("media-source"));
    await click(dom.root.querySelector('[title="Switch & stick to Oddplayer"]')!);
    expect(invoked).toEqual([
      ["set_preferred_media_source", { sourceApp: "mpv" }],
      ["set_preferred_media_source", { sourceApp: "oddplayer" }],
    ]);
    await mount({ ...song, locked_source: "MPV" });
    expect(byTestId("media-source").title).toBe("Locked to MPV (click to unlock Auto)");
    await click(byTestId("media-source"));
    expect(invoked).toEqual([["set_preferred_media_source", { sourceApp: null }]]);
  });

  it("runs the elapsed time on between snapshots while playing", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "performance"] });
    await mount(song);
    expect(byTestId("media-elapsed").textContent).toBe("00:30");
    await act(() => {
      vi.advanceTimersByTime(2100);
    });
    expect(byTestId("media-elapsed").textContent).toBe("00:32");
    await mount({ ...song, is_playing: false, position_secs: 40 });
    await act(() => {
      vi.advanceTimersByTime(3000);
    });
    expect(byTestId("media-elapsed").textContent).toBe("00:40");
  });
});
