// The wheel over the collapsed pill steps the output volume. The peek claims a level only once
// set_volume has confirmed it, so a refused or unavailable change never shows as done; notches that
// come faster than the answers build on the level already asked for.

import type { FeatureContext } from "../../features";
import { volumeAfterWheel, volumePeek } from "../../peeks";

export class VolumeWheel {
  private asked: number | null = null;
  private lastRequest = 0;
  private lastConfirmed = 0;

  constructor(private readonly ctx: Pick<FeatureContext, "state" | "commit" | "invoke" | "actions">) {}

  notch(deltaY: number): void {
    const level = volumeAfterWheel(this.asked ?? this.ctx.state.audio.master_volume, deltaY);
    this.asked = level;
    const request = ++this.lastRequest;
    const settle = () => {
      if (request === this.lastRequest) this.asked = null;
    };
    this.ctx.invoke("set_volume", { level }).then(
      () => {
        settle();
        // Confirmations may come back out of order: an older one must not undo a newer one.
        if (request < this.lastConfirmed) return;
        this.lastConfirmed = request;
        this.ctx.commit({ audio: { ...this.ctx.state.audio, master_volume: level } });
        this.ctx.actions.showPeek(volumePeek(level));
      },
      settle,
    );
  }
}
