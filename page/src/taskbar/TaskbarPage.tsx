import { StateSyncProbe } from "../placeholder/StateSyncProbe";

export function TaskbarPage() {
  return <StateSyncProbe name="Zivo Taskbar" />;
}
