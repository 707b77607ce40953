// The task checklist: newest first, toggled in place, removed by id.

import type { TodoItem } from "../../../state/types";

/** The list with a new open task at the front; unchanged for a blank text. */
export function addTask(todos: readonly TodoItem[], text: string, nowMs: number): TodoItem[] {
  const trimmed = text.trim();
  if (trimmed === "") return [...todos];
  return [{ id: `t-${nowMs}`, text: trimmed, done: false, created_at: nowMs }, ...todos];
}

export function toggleTask(todos: readonly TodoItem[], id: string): TodoItem[] {
  return todos.map((t) => (t.id === id ? { ...t, done: !t.done } : t));
}

export function removeTask(todos: readonly TodoItem[], id: string): TodoItem[] {
  return todos.filter((t) => t.id !== id);
}

export function doneText(todos: readonly TodoItem[]): string {
  return `${todos.filter((t) => t.done).length}/${todos.length} completed`;
}
