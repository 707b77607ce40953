/*
 * Turns an iCalendar feed's reply into calendar events. read_calendar_feed decodes the body as
 * UTF-8 with replacement, then applies the size limit and the VCALENDAR check. read_ics_events
 * unfolds the lines and collects UID, SUMMARY and DTSTART inside each BEGIN/END:VEVENT block. It
 * keeps each block that has a summary and a date. sort_and_limit_events orders the events by date,
 * then time, and keeps the first kCalendarMaxEvents. The remaining functions build the fetch
 * address and the failure texts.
 */
#include "core/calendar/calendar_feed.h"

#include <algorithm>

#include "core/common/unicode_text.h"

namespace zivo {
namespace {

constexpr std::string_view kEmptyUrl = "Calendar .ics URL is empty";
constexpr std::string_view kBadScheme = "URL must start with https://, http://, or webcal://";
constexpr std::string_view kClientError = "HTTP client error: ";
constexpr std::string_view kReachFailed = "Failed to reach calendar feed: ";
constexpr std::string_view kServerReturned = "Calendar server returned HTTP ";
constexpr std::string_view kReadFailed = "Failed to read calendar response: ";
constexpr std::string_view kTooLarge = "Calendar feed exceeds 5 MB limit";
constexpr std::string_view kNotIcs = "URL did not return a valid iCal (.ics) calendar feed";
constexpr std::string_view kAllDay = "All day";

// Only ASCII letters change, so property names and markers compare without regard to case.
std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool all_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first `count` characters (code points) of `text`.
std::string first_chars(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  // Stepping by each decoded length keeps the cut between characters.
  for (std::size_t n = 0; n < count && pos < text.size(); ++n) pos += decode_utf8_at(text, pos).length;
  return std::string(text.substr(0, pos));
}

struct OpenEvent {
  std::string uid;
  std::string summary;
  std::string date;
  std::string time;
};

void read_start(std::string_view value, OpenEvent& event) {
  value = trim_white_space(value);
  // The first eight digits are read as YYYYMMDD without checking month or day ranges.
  if (value.size() < 8 || !all_digits(value.substr(0, 8))) return;
  event.date = std::string(value.substr(0, 4)) + "-" + std::string(value.substr(4, 2)) + "-" +
               std::string(value.substr(6, 2));
  const auto t = value.find('T');
  // A date-only value, or fewer than four digits after T, reads as "All day"; seconds and any zone
  // suffix are ignored.
  if (t == std::string_view::npos || value.size() - t - 1 < 4 || !all_digits(value.substr(t + 1, 4))) {
    event.time = std::string(kAllDay);
    return;
  }
  event.time = std::string(value.substr(t + 1, 2)) + ":" + std::string(value.substr(t + 3, 2));
}

}  // namespace

Result<std::string> calendar_feed_address(std::string_view url) {
  const std::string_view trimmed = trim_white_space(url);
  if (trimmed.empty()) return fail(std::string(kEmptyUrl));
  if (trimmed.starts_with("webcal://")) return "https://" + std::string(trimmed.substr(9));
  if (trimmed.starts_with("https://") || trimmed.starts_with("http://")) return std::string(trimmed);
  return fail(std::string(kBadScheme));
}

std::string calendar_reach_failed_text(const HttpError& error) { return std::string(kReachFailed) + error.text; }
std::string calendar_read_failed_text(const HttpError& error) { return std::string(kReadFailed) + error.text; }
std::string calendar_status_text(int status) { return std::string(kServerReturned) + http_status_text(status); }
std::string calendar_too_large_text() { return std::string(kTooLarge); }
std::string calendar_no_client_text(std::string_view detail) { return std::string(kClientError) + std::string(detail); }

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const CodePoint cp = decode_utf8_at(bytes, pos);
    // A genuine U+FFFD in the input is copied as is. Every other 0xFFFD result is an undecodable
    // sequence and becomes one replacement character.
    if (cp.value == 0xFFFD && !(cp.length == 3 && bytes.substr(pos, 3) == "\xEF\xBF\xBD")) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(bytes.substr(pos, cp.length));
    }
    pos += cp.length;
  }
  return out;
}

std::vector<std::string> unfold_ics_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The <= lets a text ending in '\n', or an empty text, yield a final empty line.
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line starting with a space or tab continues the previous one without that character. One
    // before any line stands alone.
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t') && !lines.empty()) {
      lines.back().append(line.substr(1));
    } else {
      lines.emplace_back(line);
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

std::string unescape_ics_text(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // A trailing lone backslash and unknown escapes keep their backslash.
    if (c == '\\' && i + 1 < value.size()) {
      const char next = value[i + 1];
      if (next == ',' || next == ';' || next == '\\') {
        out += next;
        ++i;
        continue;
      }
      if (next == 'n' || next == 'N') {
        // \n turns into a space, so a title stays on one line.
        out += ' ';
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::vector<CalendarEvent> read_ics_events(std::string_view text) {
  std::vector<CalendarEvent> events;
  bool inside = false;
  OpenEvent event;
  std::size_t ordinal = 0;
  for (const std::string& line : unfold_ics_lines(text)) {
    const std::string upper = ascii_upper(line);
    if (upper == "BEGIN:VEVENT") {
      inside = true;
      // A BEGIN inside an open event drops what was collected so far.
      event = OpenEvent{};
      continue;
    }
    if (upper == "END:VEVENT") {
      // Blocks without a summary or date use no ordinal, so an id without a UID counts only the
      // kept events.
      if (inside && !event.summary.empty() && !event.date.empty()) {
        ++ordinal;
        CalendarEvent out;
        out.id = event.uid.empty() ? "ics-" + event.date + "-" + std::to_string(ordinal)
                                   : "ics-" + first_chars(event.uid, kCalendarUidChars);
        out.title = event.summary;
        out.time_hm = event.time.empty() ? std::string(kAllDay) : event.time;
        out.date_iso = event.date;
        out.done = false;
        events.push_back(std::move(out));
      }
      inside = false;
      continue;
    }
    if (!inside) continue;
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string_view name_part = std::string_view(line).substr(0, colon);
    const std::string_view value = std::string_view(line).substr(colon + 1);
    // Parameters after ';' are cut, so "DTSTART;TZID=..." is read as DTSTART and its zone is
    // unused.
    const std::string name = ascii_upper(trim_white_space(name_part.substr(0, name_part.find(';'))));
    if (name == "UID") {
      event.uid = std::string(trim_white_space(value));
    } else if (name == "SUMMARY") {
      event.summary = std::string(trim_white_space(unescape_ics_text(value)));
    } else if (name == "DTSTART") {
      read_start(value, event);
    }
  }
  return events;
}

void sort_and_limit_events(std::vector<CalendarEvent>& events) {
  std::stable_sort(events.begin(), events.end(), [](const CalendarEvent& a, const CalendarEvent& b) {
    if (a.date_iso != b.date_iso) return a.date_iso < b.date_iso;
    // "All day" sorts after any "HH:MM" because 'A' follows the digits. Stable sorting keeps feed
    // order for ties.
    return a.time_hm < b.time_hm;
  });
  if (events.size() > kCalendarMaxEvents) events.resize(kCalendarMaxEvents);
}

Result<std::vector<CalendarEvent>> read_calendar_feed(std::string_view body) {
  const std::string text = decode_utf8_lossy(body);
  // The check is on the decoded text, which can be longer than the body, since one bad byte
  // becomes three.
  if (text.size() > kCalendarMaxBytes) return fail(std::string(kTooLarge));
  if (text.find("BEGIN:VCALENDAR") == std::string::npos) return fail(std::string(kNotIcs));
  std::vector<CalendarEvent> events = read_ics_events(text);
  sort_and_limit_events(events);
  return events;
}

Json to_json(const std::vector<CalendarEvent>& events) {
  Json list = Json::array();
  for (const CalendarEvent& e : events) {
    list.push_back(Json{{"id", e.id}, {"title", e.title}, {"time_hm", e.time_hm}, {"date_iso", e.date_iso}, {"done", e.done}});
  }
  return list;
}

}  // namespace zivo
