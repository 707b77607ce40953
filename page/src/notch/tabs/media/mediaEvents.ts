// Media, audio and the live bars as the notch page receives them, with pause-on-call: a call that
// takes the microphone pauses the music, and only music Zivo paused is resumed afterwards.

import type { AudioState } from "../../../bridge/records";
import type { FeatureContext, NotchFeature } from "../../features";
import { keepsSnapshot } from "./mediaTimeline";

const kCallPeek = { kind: "mic", title: "Call Active", subtitle: "Paused music while mic is in use", value: "CALL" } as const;

/** Whether the page should pause music for calls now. */
export function pausesOnCall(ctx: Pick<FeatureContext, "insideShell" | "state">): boolean {
  const theme = ctx.state.doc.theme as { pause_on_call?: boolean } | undefined;
  return ctx.insideShell && theme?.pause_on_call !== false;
}

export const mediaFeature: NotchFeature = (ctx) => {
  let micWasInUse = false;

  if (ctx.insideShell) {
    ctx.invoke("get_media_snapshot").then((media) => ctx.commit({ media }), () => {});
    ctx.invoke("get_audio_state").then((audio) => {
      micWasInUse = audio.mic_in_use;
      ctx.commit({ audio });
    }, () => {});
  }

  ctx.listen("zivo://media", (media) => {
    // The card runs the position on between snapshots: a payload that changes nothing shown stays out.
    if (!keepsSnapshot(ctx.state.media, media)) ctx.commit({ media });
  });

  ctx.listen("zivo://audio", (audio: AudioState) => {
    const playing = ctx.state.media.is_playing;
    if (pausesOnCall(ctx)) {
      if (audio.mic_in_use && !micWasInUse && playing) {
        ctx.commit({ pausedByCall: true });
        ctx.call("control_media", { action: "pause", seekSecs: null });
        ctx.actions.showPeek(kCallPeek);
      } else if (!audio.mic_in_use && micWasInUse && ctx.state.pausedByCall) {
        ctx.commit({ pausedByCall: false });
        ctx.call("control_media", { action: "play", seekSecs: null });
      }
    }
    micWasInUse = audio.mic_in_use;
    if (JSON.stringify(audio) !== JSON.stringify(ctx.state.audio)) ctx.commit({ audio });
  });

  ctx.listen("zivo://spectrum", (bands) => {
    if (!Array.isArray(bands)) return;
    // Bands arrive many times a second; only the collapsed activity pill draws them, so elsewhere
    // they are kept without re-rendering the page.
    const drawn = ctx.shape.state === "activity" || ctx.shape.state === "activity-lyric";
    if (drawn) ctx.commit({ spectrum: bands });
    else ctx.assign({ spectrum: bands });
  });

  ctx.listen("zivo://lyrics-floating", (floating) => ctx.commit({ lyricsFloating: floating === true }));
};
