import { render } from "preact";
import { act } from "preact/test-utils";
import { describe, expect, it, vi } from "vitest";
import { defaultTaskbar, pageDefaults } from "../pageDefaults";
import { NotchContext } from "../store";
import { recordingStore, testRoot } from "../test-support/recordingStore";
import { HeaderControls } from "./HeaderControls";

const invoke = vi.hoisted(() => vi.fn());
vi.mock("../../bridge/client", async (original) => ({ ...(await original<object>()), invoke }));

const dom = testRoot();

describe("island-only switch", () => {
  it.each([
    ["applied: the stored record is taken", () => Promise.resolve({ ...defaultTaskbar(), enabled: true, position: "left" }), 'update({"taskbar":{', '"position":"left"'],
    ["refused: the error is shown, nothing saved", () => Promise.reject(new Error("disk full")), "showPeek(", "disk full"],
  ])("sends the whole taskbar record with the flag flipped; %s", async (_name, answer, action, detail) => {
    invoke.mockReset().mockImplementation(answer);
    const doc = { ...pageDefaults(), taskbar: { ...defaultTaskbar(), show_labels: "always" } };
    const rec = recordingStore({ insideShell: true, doc });
    await act(() =>
      render(
        <NotchContext.Provider value={rec.store}>
          <HeaderControls />
        </NotchContext.Provider>,
        dom.root,
      ),
    );
    await act(async () => dom.root.querySelector<HTMLButtonElement>('[aria-label^="Island only"]')!.click());
    expect(invoke).toHaveBeenCalledWith("update_taskbar_config", { config: { ...defaultTaskbar(), show_labels: "always", enabled: true } });
    const last = rec.calls.find((c) => c.startsWith(action));
    expect(last).toContain(detail);
    if (action === "showPeek(") expect(rec.calls.some((c) => c.startsWith("update("))).toBe(false);
  });
});
