import { StateSyncProbe } from "../placeholder/StateSyncProbe";

export function LyricsPage() {
  return <StateSyncProbe name="Zivo Floating Lyrics" />;
}
