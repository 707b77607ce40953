import { render } from "preact";
import { act } from "preact/test-utils";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Capsule } from "./TaskbarPage";
import { harness, win } from "./test-support/fakeBridge";

let root: HTMLElement;

beforeEach(() => {
  vi.useFakeTimers({ now: new Date("2026-12-14T10:00:00Z") });
  root = document.createElement("div");
  document.body.append(root);
});

afterEach(async () => {
  await act(() => render(null, root));
  root.remove();
  vi.useRealTimers();
});

async function mounted(answers: Record<string, unknown> = {}) {
  const h = harness({ get_open_windows: [win(11, "/usr/bin/gedit", "data:image/png;base64,AA"), win(12, "/usr/bin/gnome-terminal")], ...answers });
  h.ctl.start();
  await act(async () => {
    render(<Capsule ctl={h.ctl} />, root);
    await vi.advanceTimersByTimeAsync(0);
  });
  const item = (hwnd: number) => root.querySelector<HTMLButtonElement>(`[data-testid="taskbar-window"][data-hwnd="${hwnd}"]`);
  return { ...h, item };
}

describe("taskbar capsule", () => {
  it("draws each window with its title and icon or glyph; a click focuses it by handle", async () => {
    const { item, named } = await mounted();
    expect(item(11)!.title).toBe("Window 11");
    expect(item(11)!.querySelector("img")!.getAttribute("src")).toBe("data:image/png;base64,AA");
    expect(item(12)!.querySelector("[data-glyph]")!.getAttribute("data-glyph")).toBe("terminal");
    await act(() => item(12)!.click());
    expect(named("focus_or_toggle_window")).toEqual([{ hwnd: 12 }]);
  });

  it("closes a window on a middle click and hides it until the 2.4 s are up", async () => {
    const { item, named } = await mounted();
    await act(() => {
      item(11)!.parentElement!.dispatchEvent(new MouseEvent("auxclick", { button: 1, bubbles: true }));
    });
    expect(named("close_window")).toEqual([{ hwnd: 11 }]);
    expect(item(11)).toBeNull();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(2400);
    });
    expect(item(11)).not.toBeNull();
  });

  it("tucks into the sliver behind a maximized window and opens into the bar on a click", async () => {
    const { emit } = await mounted();
    await act(() => emit("zivo://maximized", true));
    const capsule = root.querySelector<HTMLElement>('[data-testid="taskbar-capsule"]')!;
    expect(capsule.dataset.tucked).toBe("true");
    expect(capsule.style.width).toBe("148px");
    await act(() => root.querySelector<HTMLButtonElement>(".zt-sliver")!.click());
    expect(capsule.dataset.tucked).toBe("false");
    expect(root.querySelectorAll('[data-testid="taskbar-window"]')).toHaveLength(2);
  });

  it("shows the drop overlay while files are dragged over", async () => {
    const { emit } = await mounted();
    await act(() => emit("zivo://taskbar-drag-over", true));
    expect(root.textContent).toContain("Drop app, shortcut, or folder to pin to Zivo Taskbar");
    await act(() => emit("zivo://taskbar-drag-over", false));
    expect(root.textContent).not.toContain("Drop app");
  });
});
