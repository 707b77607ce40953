/** The three windows share one page bundle; `?window=` says which one this is. */
export type WindowLabel = "main" | "taskbar" | "lyrics";

export function windowLabel(search: string): WindowLabel {
  const requested = new URLSearchParams(search).get("window");
  return requested === "taskbar" || requested === "lyrics" ? requested : "main";
}
