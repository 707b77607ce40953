// Each tab's view, loaded the first time the tab is shown. Views that their own features have not
// filled yet show the tab's label.

import type { ComponentType } from "preact";
import { kWidgetCatalogue, kStudioTab } from "../../dockTabs";
import { lazyView } from "../lazyView";

export interface TabViewProps {
  id: string;
}

const labelView = () => import("./LabelTab").then((m) => m.LabelTab);

const styleView = () => import("../../tabs/style/StyleTab").then((m) => m.StyleTab);
const weatherView = () => import("../../tabs/weather/WeatherTab").then((m) => m.WeatherTab);
const calendarView = () => import("../../tabs/calendar/CalendarTab").then((m) => m.CalendarTab);
const systemView = () => import("../../tabs/system/SystemTab").then((m) => m.SystemTab);
const notifsView = () => import("../../tabs/notifs/NotifsTab").then((m) => m.NotifsTab);
const clipView = () => import("../../tabs/clip/ClipboardTab").then((m) => m.ClipboardTab);
const shelfView = () => import("../../tabs/shelf/ShelfTab").then((m) => m.ShelfTab);
const focusView = () => import("../../tabs/focus/FocusTab").then((m) => m.FocusTab);
const waterView = () => import("../../tabs/water/WaterTab").then((m) => m.WaterTab);
const tasksView = () => import("../../tabs/tasks/TasksTab").then((m) => m.TasksTab);
const notesView = () => import("../../tabs/notes/NotesTab").then((m) => m.NotesTab);
const mediaView = () => import("../../tabs/media/MediaLyricsTab").then((m) => m.MediaLyricsTab);

const views = new Map<string, ComponentType<TabViewProps>>([
  [kStudioTab, lazyView(labelView)],
  ...kWidgetCatalogue.map((e) => [e.id, lazyView(labelView)] as const),
  // Later entries replace the label view for tabs that have their own.
  ["style", lazyView(styleView)],
  ["weather", lazyView(weatherView)],
  ["calendar", lazyView(calendarView)],
  ["system", lazyView(systemView)],
  ["notifs", lazyView(notifsView)],
  ["clip", lazyView(clipView)],
  ["shelf", lazyView(shelfView)],
  ["focus", lazyView(focusView)],
  ["water", lazyView(waterView)],
  ["tasks", lazyView(tasksView)],
  ["notes", lazyView(notesView)],
  ["media", lazyView(mediaView)],
]);

/** The view of a tab id; unknown ids get the label view too. */
export function tabView(id: string): ComponentType<TabViewProps> {
  let view = views.get(id);
  if (!view) views.set(id, (view = lazyView(labelView)));
  return view;
}
