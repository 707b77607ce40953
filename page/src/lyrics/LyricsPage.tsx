import { FloatingLyricsApp } from "./FloatingLyricsApp";

/** The "lyrics" window's page. */
export function LyricsPage() {
  return <FloatingLyricsApp />;
}
