// The completion chime, synthesised: a bright bell of four partials under a fast pulse. One audio
// context is made on first use and reused; every failure is ignored (no sound is not an error).

interface Chime {
  durationSecs: number;
  peak: number;
  /** Seconds after the first chime's start. */
  offsetSecs: number;
}

const kShortForm: readonly Chime[] = [{ durationSecs: 1.1, peak: 0.28, offsetSecs: 0 }];
const kLongForm: readonly Chime[] = [
  { durationSecs: 1.35, peak: 0.32, offsetSecs: 0 },
  { durationSecs: 1.35, peak: 0.34, offsetSecs: 1.65 },
];
const kPartials: ReadonlyArray<[number, OscillatorType, number]> = [
  [2093, "sine", 1],
  [2637.02, "triangle", 0.48],
  [4186.01, "sine", 0.34],
  [5587.65, "sine", 0.16],
];
const kPulseRate = 22;
const kTailSecs = 0.55;
const kFloor = 0.0001;

let context: AudioContext | null = null;

function audio(): AudioContext | null {
  const Ctor = globalThis.AudioContext;
  if (!Ctor) return null;
  context ??= new Ctor();
  if (context.state === "suspended") context.resume().catch(() => {});
  return context;
}

function playOne(ctx: AudioContext, { durationSecs: d, peak: p }: Chime, start: number) {
  const master = ctx.createGain();
  master.gain.setValueAtTime(kFloor, start);
  master.gain.linearRampToValueAtTime(p, start + 0.015);
  master.gain.setValueAtTime(p, start + d);
  master.gain.exponentialRampToValueAtTime(kFloor, start + d + kTailSecs);
  master.connect(ctx.destination);

  const pulse = ctx.createGain();
  pulse.gain.setValueAtTime(0.25, start);
  const spacing = 1 / kPulseRate;
  const pulses = Math.max(4, Math.floor(d * kPulseRate));
  for (let i = 0; i < pulses; i++) {
    const at = start + i * spacing;
    pulse.gain.setValueAtTime(1, at);
    pulse.gain.exponentialRampToValueAtTime(0.32, at + spacing * 0.85);
  }
  pulse.gain.setValueAtTime(0.75, start + d);
  pulse.gain.exponentialRampToValueAtTime(kFloor, start + d + kTailSecs);
  pulse.connect(master);

  for (const [frequency, type, weight] of kPartials) {
    const osc = ctx.createOscillator();
    osc.type = type;
    osc.frequency.setValueAtTime(frequency, start);
    const gain = ctx.createGain();
    gain.gain.setValueAtTime(weight * 0.45, start);
    osc.connect(gain).connect(pulse);
    osc.start(start);
    osc.stop(start + d + 0.6);
  }
}

/** The long form after a focus period, the short form after a break. */
export function playChime(long: boolean): void {
  try {
    const ctx = audio();
    if (!ctx) return;
    const t = ctx.currentTime + 0.02;
    for (const chime of long ? kLongForm : kShortForm) playOne(ctx, chime, t + chime.offsetSecs);
  } catch {
    // A page without sound output simply stays quiet.
  }
}
