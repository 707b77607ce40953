// The tasks tab: the counter and the new-task field on the left, the checklist on the right.

import { Plus, Trash2 } from "lucide-preact";
import { useState } from "preact/hooks";
import type { TabViewProps } from "../../panel/tabs/registry";
import { useNotch } from "../../store";
import { addTask, doneText, removeTask, toggleTask } from "./taskList";
import "../widgets.css";

export function TasksTab(_props: TabViewProps) {
  const { state, actions } = useNotch();
  const todos = state.doc.todos ?? [];
  const [draft, setDraft] = useState("");
  const add = () => {
    if (draft.trim() === "") return;
    actions.update((doc) => ({ todos: addTask(doc.todos ?? [], draft, Date.now()) }));
    setDraft("");
  };

  return (
    <section class="zv-widget zv-tasks" aria-label="Tasks">
      <div class="zv-tasks-left">
        <header class="zv-widget-head">Daily Tasks</header>
        <div class="zv-muted">{doneText(todos)}</div>
        <div class="zv-tasks-input">
          <input
            type="text"
            placeholder="New task..."
            value={draft}
            onInput={(e) => setDraft(e.currentTarget.value)}
            onKeyDown={(e) => e.key === "Enter" && add()}
            onFocus={() => actions.setInputFocus(true)}
            onBlur={() => actions.setInputFocus(false)}
          />
          <button type="button" aria-label="Add task" onClick={add}>
            <Plus size={13} />
          </button>
        </div>
      </div>
      {todos.length === 0 ? (
        <p class="zv-muted zv-tasks-empty">No tasks queued. Add your top priority on the left.</p>
      ) : (
        <ul class="zv-tasks-list">
          {todos.map((todo) => (
            <li key={todo.id} class={todo.done ? "zv-task zv-task-done" : "zv-task"}>
              <button
                type="button"
                class="zv-task-text"
                onClick={() => actions.update((doc) => ({ todos: toggleTask(doc.todos ?? [], todo.id) }))}
              >
                {todo.text}
              </button>
              <button
                type="button"
                class="zv-task-delete"
                aria-label="Delete task"
                onClick={() => actions.update((doc) => ({ todos: removeTask(doc.todos ?? [], todo.id) }))}
              >
                <Trash2 size={12} />
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
