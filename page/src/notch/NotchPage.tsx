import { Palette } from "lucide-preact";
import { useEffect, useState } from "preact/hooks";
import { invoke, listen } from "../bridge/client";
import type { ZivoPersistedState } from "../state/types";
import "./notch.css";

const kEnterColour = "Enter an accent colour, for example #22C55E";

function messageOf(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

export function NotchPage() {
  const [version, setVersion] = useState<string | null>(null);
  const [doc, setDoc] = useState<ZivoPersistedState | null>(null);
  const [syncCount, setSyncCount] = useState(0);
  const [draft, setDraft] = useState("");
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    const report = (err: unknown) => live && setError(messageOf(err));
    invoke("get_app_version").then((v) => live && setVersion(v), report);
    // A sync that lands before the first load already holds the newer document.
    invoke("get_persisted_state").then((d) => live && setDoc((held) => held ?? d), report);
    const unlisten = listen("zivo://state-sync", (next) => {
      setDoc(next);
      setSyncCount((n) => n + 1);
    });
    return () => {
      live = false;
      unlisten();
    };
  }, []);

  const accent = doc?.theme?.accent_color ?? "";

  async function save(e: Event) {
    e.preventDefault();
    // The native document must have arrived first: saving the page's guess would overwrite it.
    if (!doc) return;
    const accent_color = draft.trim();
    if (!accent_color) {
      setError(kEnterColour);
      return;
    }
    try {
      await invoke("save_persisted_state", { next: { ...doc, theme: { ...doc.theme, accent_color } } });
      setError(null);
    } catch (err) {
      setError(messageOf(err));
    }
  }

  return (
    <main class="card notch" style={{ "--zivo-accent": accent || "#22C55E" }}>
      <header>
        <h1>Zivo</h1>
        <span class="muted" data-testid="version">
          {version ?? "…"}
        </span>
      </header>

      <dl>
        <dt>Accent</dt>
        <dd>
          <span class="swatch" />
          <span data-testid="accent">{doc ? accent : "…"}</span>
        </dd>
        <dt>Licence accepted</dt>
        <dd data-testid="eula">{doc ? String(doc.has_accepted_eula) : "…"}</dd>
        <dt>Tasks</dt>
        <dd data-testid="todo-count">{doc ? (doc.todos?.length ?? 0) : "…"}</dd>
        <dt>Syncs</dt>
        <dd data-testid="sync-count">{syncCount}</dd>
      </dl>

      <form onSubmit={save}>
        <Palette size={14} aria-hidden="true" />
        <input
          data-testid="accent-input"
          aria-label="Accent colour"
          placeholder={accent || "#22C55E"}
          value={draft}
          onInput={(e) => setDraft(e.currentTarget.value)}
        />
        <button data-testid="save" type="submit" disabled={!doc}>
          Save
        </button>
      </form>

      {error && (
        <p class="error" data-testid="error" role="alert">
          {error}
        </p>
      )}

      {doc && <pre data-testid="state-json">{JSON.stringify(doc, null, 2)}</pre>}
    </main>
  );
}
