// Media, audio and the live bars as the notch page receives them, with pause-on-call: a call that
// takes the microphone pauses the music, and only music Zivo paused is resumed afterwards. A volume
// or mute change made anywhere else shows as a peek.

import type { AudioState } from "../../../bridge/records";
import type { FeatureContext, NotchFeature } from "../../features";
import { keepsSnapshot } from "./mediaTimeline";
import { mutePeek, volumePeek, type PeekRequest } from "../../peeks";
import { pageSpectrum, takeSpectrum } from "./liveBars";

const kCallPeek = { kind: "mic", title: "Call Active", subtitle: "Paused music while mic is in use", value: "CALL" } as const;

/** Whether the page should pause music for calls now. */
export function pausesOnCall(ctx: Pick<FeatureContext, "insideShell" | "state">): boolean {
  const theme = ctx.state.doc.theme as { pause_on_call?: boolean } | undefined;
  return ctx.insideShell && theme?.pause_on_call !== false;
}

/** The peek an audio event earns against what the page knew: mute first, else a whole per cent of volume. */
export function audioChangePeek(before: AudioState, after: AudioState): PeekRequest | null {
  if (after.master_muted !== before.master_muted) return mutePeek(after.master_muted, after.master_volume);
  if (Math.round(after.master_volume * 100) !== Math.round(before.master_volume * 100)) return volumePeek(after.master_volume);
  return null;
}

export const mediaFeature: NotchFeature = (ctx) => {
  let micWasInUse = false;
  // Until the first reading the page holds only its defaults: nothing to compare a change with.
  let audioKnown = false;

  if (ctx.insideShell) {
    ctx.invoke("get_media_snapshot").then((media) => ctx.commit({ media }), () => {});
    ctx.invoke("get_audio_state").then((audio) => {
      if (audioKnown) return;  // an event already brought a newer reading
      audioKnown = true;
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
    let peek = audioKnown ? audioChangePeek(ctx.state.audio, audio) : null;
    if (pausesOnCall(ctx)) {
      if (audio.mic_in_use && !micWasInUse && playing) {
        ctx.commit({ pausedByCall: true });
        ctx.call("control_media", { action: "pause", seekSecs: null });
        peek = kCallPeek;
      } else if (!audio.mic_in_use && micWasInUse && ctx.state.pausedByCall) {
        ctx.commit({ pausedByCall: false });
        ctx.call("control_media", { action: "play", seekSecs: null });
      }
    }
    micWasInUse = audio.mic_in_use;
    audioKnown = true;
    if (JSON.stringify(audio) !== JSON.stringify(ctx.state.audio)) ctx.commit({ audio });
    if (peek) ctx.actions.showPeek(peek);
  });

  // Bands arrive eight times a second: the bars read them from the shared buffer on their own
  // timer, so the page never re-renders for them.
  ctx.listen("zivo://spectrum", (bands) => {
    takeSpectrum(pageSpectrum, bands, Date.now());
  });

  ctx.listen("zivo://lyrics-floating", (floating) => ctx.commit({ lyricsFloating: floating === true }));
};
