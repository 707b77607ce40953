import { describe, expect, it } from "vitest";
import { counterText, restoredPeek, rowText } from "./clipRows";

describe("clipboard rows", () => {
  const secret = { content: "ghp_abcdefghijklmnopqrstuvwxyz", preview: "ghp_ab••••", is_secret: true };
  it.each([
    ["masked secret shows its preview", secret, false, "ghp_ab••••"],
    ["revealed secret shows its content", secret, true, "ghp_abcdefghijklmnopqrstuvwxyz"],
    ["white space runs collapse", { content: "a \n\t b\r\n\nc", preview: "a", is_secret: false }, false, "a b c"],
    ["long text is cut to 88 units", { content: "x".repeat(100), preview: "", is_secret: false }, false, "x".repeat(88)],
  ])("%s", (_name, entry, revealed, text) => {
    expect(rowText(entry, revealed)).toBe(text);
  });

  it("counts against the cap and never shows a secret in the restored alert", () => {
    expect(counterText(3)).toBe("3/25");
    expect(restoredPeek(secret).subtitle).toBe("Masked secret copied");
    expect(restoredPeek({ preview: "hello", is_secret: false }).subtitle).toBe("hello");
  });
});
