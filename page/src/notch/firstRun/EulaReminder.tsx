import { Lock } from "lucide-preact";
import "./reminder.css";

export const kEulaReminderText = "Review Privacy & EULA";

/** The collapsed pill's content while the notice waits for an answer (the pill draws the shape). */
export function EulaReminder() {
  return (
    <span class="zv-eula-reminder">
      <Lock size={12} strokeWidth={2.4} aria-hidden="true" />
      <span>{kEulaReminderText}</span>
    </span>
  );
}
