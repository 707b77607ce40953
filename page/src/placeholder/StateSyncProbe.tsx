import { useEffect, useState } from "preact/hooks";
import { listen } from "../bridge/client";

/** Stands in for a page that is not built yet and shows that state syncs reach its window. */
export function StateSyncProbe({ name }: { name: string }) {
  const [count, setCount] = useState(0);
  const [accent, setAccent] = useState<string | null>(null);

  useEffect(
    () =>
      listen("zivo://state-sync", (doc) => {
        setCount((n) => n + 1);
        setAccent(doc?.theme?.accent_color ?? null);
      }),
    [],
  );

  return (
    <main class="card" style={{ width: "320px" }}>
      <h1>{name}</h1>
      <div>
        <span class="muted">State syncs </span>
        <span data-testid="sync-count">{count}</span>
      </div>
      <div>
        <span class="muted">Accent </span>
        <span data-testid="accent">{accent ?? "none yet"}</span>
      </div>
    </main>
  );
}
