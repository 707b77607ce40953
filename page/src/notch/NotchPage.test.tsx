import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import type { ZivoPersistedState } from "../state/types";

// A stand-in for the desktop host: answers the two load commands and records saves.
let saved: unknown[];
let saveError: string | null;
const doc = {
  todos: [{ id: "t1", text: "Review daily goals", done: false, created_at: 1 }],
  has_accepted_eula: true,
  theme: { accent_color: "#22C55E", eye_style: "visor" },
} as unknown as ZivoPersistedState;

beforeEach(() => {
  saved = [];
  saveError = null;
  const answer = (message: { id: number; cmd: string; args: any }) => {
    if (message.cmd === "get_app_version") return { id: message.id, ok: true, value: "1.0.28" };
    if (message.cmd === "get_persisted_state") return { id: message.id, ok: true, value: doc };
    saved.push(message.args);
    return saveError ? { id: message.id, ok: false, error: saveError } : { id: message.id, ok: true, value: null };
  };
  vi.stubGlobal("webkit", {
    messageHandlers: { zivo: { postMessage: async (text: string) => JSON.stringify(answer(JSON.parse(text))) } },
  });
  vi.resetModules();
});

let root: HTMLElement;
afterEach(async () => {
  await act(() => render(null, root));
  root.remove();
  vi.unstubAllGlobals();
});

/** Lets the bridge's promise chains and Preact's deferred renders run to the end. */
const settle = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));

async function mount() {
  const { NotchPage } = await import("./NotchPage");
  root = document.createElement("div");
  document.body.append(root);
  await act(() => render(<NotchPage />, root));
  await settle();
  const byId = (id: string) => root.querySelector(`[data-testid="${id}"]`) as HTMLElement | null;
  const save = async (accent: string) => {
    const input = byId("accent-input") as HTMLInputElement;
    input.value = accent;
    await act(() => {
      input.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await act(() => (byId("save") as HTMLButtonElement).click());
    await settle();
  };
  return { byId, save };
}

it("shows the loaded document and saves the whole of it with the new accent", async () => {
  const { byId, save } = await mount();
  expect(byId("version")?.textContent).toBe("1.0.28");
  expect(byId("accent")?.textContent).toBe("#22C55E");
  expect(byId("todo-count")?.textContent).toBe("1");
  expect(JSON.parse(byId("state-json")!.textContent!)).toEqual(doc);

  await save(" #FF0000 ");

  expect(saved).toEqual([{ next: { ...doc, theme: { ...doc.theme, accent_color: "#FF0000" } } }]);
  expect(byId("error")).toBeNull();
});

it("replaces its copy on every state sync", async () => {
  const { byId } = await mount();
  const next = { ...doc, theme: { ...doc.theme, accent_color: "#0000FF" } };
  await act(() => globalThis.__zivoDeliver!({ event: "zivo://state-sync", payload: next }));
  expect(byId("accent")?.textContent).toBe("#0000FF");
  expect(byId("sync-count")?.textContent).toBe("1");
});

it("shows why a save failed and refuses an empty colour without calling", async () => {
  const { byId, save } = await mount();
  saveError = "Access is denied. (os error 5)";
  await save("#123456");
  expect(byId("error")?.textContent).toBe("Access is denied. (os error 5)");

  await save("   ");
  expect(saved).toHaveLength(1);
  expect(byId("error")?.textContent).toMatch(/Enter an accent colour/);
});
