import { describe, expect, it } from "vitest";
import { addTask, doneText, removeTask, toggleTask } from "./taskList";

describe("task list", () => {
  it("adds trimmed tasks at the front, ignores blanks, toggles and removes by id", () => {
    let todos = addTask([], "  first ", 1000);
    todos = addTask(todos, "second", 2000);
    expect(addTask(todos, "   ", 3000)).toEqual(todos);
    expect(todos.map((t) => [t.id, t.text, t.done])).toEqual([
      ["t-2000", "second", false],
      ["t-1000", "first", false],
    ]);
    todos = toggleTask(todos, "t-1000");
    expect(doneText(todos)).toBe("1/2 completed");
    expect(removeTask(todos, "t-2000").map((t) => t.id)).toEqual(["t-1000"]);
  });
});
