// The quick guide's steps and how its buttons move between them.

export const kGuideStepCount = 4;

export type GuideMove = { kind: "step"; step: number } | { kind: "dismiss" };

/** "Next" moves on; on the last step the same button dismisses the guide. */
export function nextStep(step: number): GuideMove {
  return step >= kGuideStepCount ? { kind: "dismiss" } : { kind: "step", step: step + 1 };
}

/** "Back" stops at the first step. */
export function backStep(step: number): number {
  return Math.max(1, step - 1);
}

/** A dot jumps straight to its step; anything outside 1..4 is held to the nearest end. */
export function goToStep(step: number): number {
  return Math.min(kGuideStepCount, Math.max(1, Math.round(step)));
}

export function guideCounter(step: number): string {
  return `${step}/${kGuideStepCount}`;
}

export function primaryLabel(step: number): string {
  return step >= kGuideStepCount ? "Done · Start Zivo" : "Next";
}
