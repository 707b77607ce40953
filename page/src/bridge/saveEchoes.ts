// This page's saves and their "zivo://state-sync" echoes. Saves travel as separate calls (on the
// browser host even on separate connections), so the native side applies each page's saves in the
// order of their call ids and says in every echo, per page load, the last save it includes. An echo
// that does not include this page's latest save yet is older than the page's own copy: applying it
// would roll the newer edit back, and the echo of that save is still to come.

export const kSaveCommand = "save_persisted_state";
export const kStateSyncEvent = "zivo://state-sync";

/** A name for this load of the page: letters and digits, new with every load. */
export function newPageLoadId(random: () => number = Math.random): string {
  const digits = "abcdefghijklmnopqrstuvwxyz0123456789";
  let id = "";
  for (let i = 0; i < 20; i++) id += digits[Math.floor(random() * digits.length) % digits.length];
  return id;
}

export class SaveEchoes {
  /** Call id of the latest save whose echo has not arrived yet; 0 when none is outstanding. */
  private awaited = 0;

  constructor(readonly page: string) {}

  /** A save went out with this call id. */
  sent(id: number): void {
    this.awaited = id;
  }

  /** A save failed. When it was the latest, no echo will carry it, so echoes count again. */
  failed(id: number): void {
    if (id === this.awaited) this.awaited = 0;
  }

  /** Whether an echo naming these applied saves may replace the page's copy. */
  accepts(saves: unknown): boolean {
    if (this.awaited === 0) return true;
    const mine = typeof saves === "object" && saves !== null ? (saves as Record<string, unknown>)[this.page] : undefined;
    if (typeof mine !== "number" || mine < this.awaited) return false;
    // Every later echo is newer still, also once this page has dropped out of the native list.
    this.awaited = 0;
    return true;
  }
}
