// The calendar tab: the selected day and a strip of 61 days on the left; that day's reminders and
// feed events (or the connect panel) on the right.

import { CalendarDays, Clock, Link, Plus, RefreshCw, Trash2, X } from "lucide-preact";
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import type { CalendarEvent } from "../../../bridge/records";
import { visibleInterval } from "../../../common/pageVisibility";
import type { TabViewProps } from "../../panel/tabs/registry";
import { useNotch } from "../../store";
import { fetchCalendarFeed, openCalendarLink } from "./calendarFeed";
import {
  calendarLinkLabel,
  datesWithEvents,
  eventsForDay,
  glideStep,
  isoDate,
  kCalendarProviders,
  kDragThresholdPx,
  newReminder,
  nextFullHour,
  relativeDayLabel,
  scheduledText,
  startOfDay,
  stripDays,
  stripLabel,
  wheelScroll,
} from "./calendarLogic";
import "./calendar.css";

function messageOf(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

function useFeed(url: string) {
  const [events, setEvents] = useState<CalendarEvent[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(false);
  const mounted = useRef(true);
  useEffect(() => () => void (mounted.current = false), []);

  function load() {
    const address = url.trim();
    if (!address) {
      setEvents([]);
      setError(null);
      return;
    }
    setLoading(true);
    setError(null);
    fetchCalendarFeed(address).then(
      (list) => mounted.current && setEvents(list),
      (err) => mounted.current && setError(messageOf(err)),
    ).finally(() => mounted.current && setLoading(false));
  }
  useEffect(load, [url]);
  return { events, error, loading, reload: load };
}

function DayStrip({ days, selected, today, marked, onSelect }: {
  days: Date[];
  selected: string;
  today: string;
  marked: Set<string>;
  onSelect(day: Date): void;
}) {
  const strip = useRef<HTMLDivElement>(null);
  const frame = useRef(0);
  const first = useRef(true);
  const drag = useRef<{ x: number; left: number; moved: boolean } | null>(null);
  const suppressClick = useRef(false);

  useLayoutEffect(() => {
    const el = strip.current;
    const button = el?.querySelector<HTMLElement>(`[data-day="${selected}"]`);
    if (!el || !button) return;
    const target = button.offsetLeft + button.offsetWidth / 2 - el.clientWidth / 2;
    cancelAnimationFrame(frame.current);
    if (first.current) {
      first.current = false;
      el.scrollLeft = target;
      return;
    }
    const step = () => {
      const { next, done } = glideStep(el.scrollLeft, target);
      el.scrollLeft = next;
      if (!done && Math.abs(el.scrollLeft - next) < 1) frame.current = requestAnimationFrame(step);
    };
    frame.current = requestAnimationFrame(step);
    return () => cancelAnimationFrame(frame.current);
  }, [selected]);

  return (
    <div
      ref={strip}
      class="zv-cal-strip"
      role="listbox"
      aria-label="Days"
      onWheel={(e) => {
        e.preventDefault();
        if (strip.current) strip.current.scrollLeft += wheelScroll(e.deltaX, e.deltaY);
      }}
      onPointerDown={(e) => {
        if (e.button !== 0 || !strip.current) return;
        drag.current = { x: e.clientX, left: strip.current.scrollLeft, moved: false };
      }}
      onPointerMove={(e) => {
        const d = drag.current;
        if (!d || !strip.current) return;
        const dx = e.clientX - d.x;
        if (!d.moved && Math.abs(dx) > kDragThresholdPx) d.moved = true;
        if (d.moved) strip.current.scrollLeft = d.left - dx;
      }}
      onPointerUp={() => {
        suppressClick.current = drag.current?.moved === true;
        drag.current = null;
      }}
      onPointerLeave={() => (drag.current = null)}
    >
      {days.map((day) => {
        const iso = isoDate(day);
        return (
          <button
            key={iso}
            type="button"
            role="option"
            data-day={iso}
            aria-selected={iso === selected}
            aria-label={day.toLocaleDateString(undefined, { weekday: "long", month: "long", day: "numeric" })}
            class={`zv-cal-day${iso === selected ? " selected" : ""}${iso === today ? " today" : ""}`}
            onClick={() => {
              if (suppressClick.current) {
                suppressClick.current = false;
                return;
              }
              onSelect(day);
            }}
          >
            <span class="zv-cal-day-label">{stripLabel(day)}</span>
            <span class="zv-cal-day-num">{day.getDate()}</span>
            <span class={`zv-cal-dot${marked.has(iso) ? " on" : ""}`} aria-hidden="true" />
          </button>
        );
      })}
    </div>
  );
}

function ConnectPanel({ feed, onClose }: { feed: ReturnType<typeof useFeed>; onClose(): void }) {
  const { state, actions } = useNotch();
  const savedUrl = state.doc.widgets?.calendar_url ?? "";
  const savedIcs = state.doc.widgets?.calendar_ics_url ?? "";
  const [web, setWeb] = useState(savedUrl);
  const [ics, setIcs] = useState(savedIcs);
  useEffect(() => setWeb(savedUrl), [savedUrl]);
  useEffect(() => setIcs(savedIcs), [savedIcs]);
  const focus = { onFocus: () => actions.setInputFocus(true), onBlur: () => actions.setInputFocus(false) };
  return (
    <div class="zv-cal-connect" aria-label="Connect External Calendar">
      <header>
        <h3>Connect External Calendar</h3>
        <button type="button" aria-label="Close" onClick={onClose}>
          <X size={12} aria-hidden="true" />
        </button>
      </header>
      <div class="zv-cal-chips">
        {kCalendarProviders.map((p) => (
          <button key={p.name} type="button" class={web.includes(p.host) ? "on" : ""} onClick={() => setWeb(p.url)}>
            {p.name}
          </button>
        ))}
      </div>
      <input type="url" value={web} placeholder="https://calendar.google.com/…" aria-label="Web calendar address"
        onInput={(e) => setWeb((e.currentTarget as HTMLInputElement).value)} {...focus} />
      <input type="url" value={ics} placeholder="Optional private .ics feed URL for live sync" aria-label="Calendar feed address"
        onInput={(e) => setIcs((e.currentTarget as HTMLInputElement).value)} {...focus} />
      {feed.error && <p class="zv-cal-error" role="alert">{feed.error}</p>}
      <footer>
        {savedIcs.trim() ? (
          <button type="button" class={feed.loading ? "spinning" : ""} onClick={feed.reload}>
            <RefreshCw size={11} aria-hidden="true" /> Sync .ics
          </button>
        ) : (
          <span class="zv-cal-note">Saved locally</span>
        )}
        <button
          type="button"
          class="primary"
          onClick={() => {
            actions.update({ widgets: { calendar_url: web.trim(), calendar_ics_url: ics.trim() } });
            onClose();
          }}
        >
          Save Link
        </button>
      </footer>
    </div>
  );
}

export function CalendarTab(_props: TabViewProps) {
  const { state, actions } = useNotch();
  const widgets = state.doc.widgets;
  const local = widgets?.calendar_events ?? [];
  const calendarUrl = widgets?.calendar_url ?? "";
  const feed = useFeed(widgets?.calendar_ics_url ?? "");
  const today = startOfDay(state.clock);
  const todayIso = isoDate(today);
  const [selected, setSelected] = useState<Date>(today);
  const selectedIso = isoDate(selected);
  const [connecting, setConnecting] = useState(false);
  const [time, setTime] = useState(() => nextFullHour(state.clock));
  const [title, setTitle] = useState("");
  const [now, setNow] = useState(() => new Date());
  const isToday = selectedIso === todayIso;

  useEffect(() => {
    if (!isToday) return;
    return visibleInterval(() => setNow(new Date()), 1000);
  }, [isToday]);

  const entries = eventsForDay(local, feed.events, selectedIso, todayIso);
  const marked = datesWithEvents(local, feed.events, todayIso);
  const monthDay = selected.toLocaleDateString(undefined, { month: "short", day: "numeric" });

  function add() {
    if (!title.trim()) return;
    const event = newReminder(title, time, selectedIso, Date.now());
    actions.update((doc) => ({ widgets: { calendar_events: [...(doc.widgets?.calendar_events ?? []), event] } }));
    setTitle("");
  }
  const editEvents = (change: (list: CalendarEvent[]) => CalendarEvent[]) =>
    actions.update((doc) => ({ widgets: { calendar_events: change(doc.widgets?.calendar_events ?? []) } }));
  const focus = { onFocus: () => actions.setInputFocus(true), onBlur: () => actions.setInputFocus(false) };

  return (
    <section class="zv-cal" aria-label="Calendar">
      <div class="zv-cal-left">
        <div class="zv-cal-head">
          <span class="zv-cal-weekday">{selected.toLocaleDateString(undefined, { weekday: "long" }).toUpperCase()}</span>
          <span class={`zv-cal-rel${isToday ? " today" : ""}`}>{relativeDayLabel(selected, today)}</span>
          {!isToday && (
            <button type="button" class="zv-cal-today" title="Jump back to today" onClick={() => setSelected(today)}>
              Today
            </button>
          )}
        </div>
        <div class="zv-cal-date">
          <strong>{monthDay}</strong>
          <small>{selected.getFullYear()}</small>
        </div>
        <p class="zv-cal-sub">
          {isToday ? now.toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit", second: "2-digit" }) : scheduledText(entries.length)}
        </p>
        <DayStrip days={stripDays(today)} selected={selectedIso} today={todayIso} marked={marked} onSelect={setSelected} />
        <div class="zv-cal-links">
          {calendarUrl ? (
            <button type="button" title={`Open ${calendarUrl}`} onClick={() => openCalendarLink(calendarUrl)}>
              <CalendarDays size={12} aria-hidden="true" /> {calendarLinkLabel(calendarUrl)}
            </button>
          ) : (
            <button type="button" onClick={() => setConnecting(true)}>
              <CalendarDays size={12} aria-hidden="true" /> Connect Calendar
            </button>
          )}
          <button type="button" title="Configure external calendar URL & .ics feed" onClick={() => setConnecting(!connecting)}>
            <Link size={12} aria-hidden="true" /> {connecting ? "Done" : "Connect"}
          </button>
        </div>
      </div>
      <div class="zv-cal-right">
        {connecting ? (
          <ConnectPanel feed={feed} onClose={() => setConnecting(false)} />
        ) : (
          <>
            <div class="zv-cal-add">
              <input type="time" value={time} aria-label="Time" onInput={(e) => setTime((e.currentTarget as HTMLInputElement).value)} {...focus} />
              <input
                type="text"
                value={title}
                placeholder={`Add event for ${monthDay}...`}
                aria-label="New reminder"
                onInput={(e) => setTitle((e.currentTarget as HTMLInputElement).value)}
                onKeyDown={(e) => e.key === "Enter" && add()}
                {...focus}
              />
              <button type="button" title="Add reminder" aria-label="Add reminder" disabled={!title.trim()} onClick={add}>
                <Plus size={13} aria-hidden="true" />
              </button>
            </div>
            {entries.length === 0 ? (
              <p class="zv-cal-empty">
                <Clock size={14} aria-hidden="true" /> No events on {monthDay}. Add a reminder above.
              </p>
            ) : (
              <ul class="zv-cal-list" aria-label={`Events on ${monthDay}`}>
                {entries.map(({ event, fromFeed }) => (
                  <li key={event.id} class={`${fromFeed ? "feed" : "local"}${event.done ? " done" : ""}`}>
                    {fromFeed ? (
                      <span class="zv-cal-badge">ICS</span>
                    ) : (
                      <input
                        type="checkbox"
                        checked={event.done}
                        aria-label={`Done: ${event.title}`}
                        onChange={() => editEvents((list) => list.map((e) => (e.id === event.id ? { ...e, done: !e.done } : e)))}
                      />
                    )}
                    <span class="zv-cal-time">{event.time_hm}</span>
                    <span class="zv-cal-title">{event.title}</span>
                    {!fromFeed && (
                      <button type="button" class="zv-cal-delete" aria-label={`Delete ${event.title}`}
                        onClick={() => editEvents((list) => list.filter((e) => e.id !== event.id))}>
                        <Trash2 size={11} aria-hidden="true" />
                      </button>
                    )}
                  </li>
                ))}
              </ul>
            )}
          </>
        )}
      </div>
    </section>
  );
}
