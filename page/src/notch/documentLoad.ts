// Loading the native document. A failed `get_persisted_state` (the native half still starting, a
// connection refused) is asked again after a short, growing pause, and the page saves nothing until
// one has succeeded: a save from the page defaults would overwrite the user's state.json.

export const kLoadRetryFirstMs = 250;
export const kLoadRetryMaxMs = 4000;

/** The pause before the next attempt after `failures` failed ones (1 for the first failure). */
export function loadRetryDelayMs(failures: number): number {
  const doubled = kLoadRetryFirstMs * 2 ** Math.max(0, failures - 1);
  return Math.min(kLoadRetryMaxMs, doubled);
}
