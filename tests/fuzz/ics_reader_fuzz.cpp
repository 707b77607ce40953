// The iCalendar reader: any bytes give a list or one of its texts, never a crash; every event it
// accepts has a title, a date in YYYY-MM-DD form and a time that is "All day" or HH:MM, and the
// list is sorted and at most 250 long.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/calendar/calendar_feed.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool well_formed(const zivo::CalendarEvent& e) {
  const std::string& d = e.date_iso;
  if (e.title.empty() || d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  if (e.time_hm != "All day" && (e.time_hm.size() != 5 || e.time_hm[2] != ':' || !is_digit(e.time_hm[0]) || !is_digit(e.time_hm[4])))
    return false;
  return e.id.starts_with("ics-") && !e.done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto events = zivo::read_calendar_feed(body);
  if (!events.ok()) {
    if (events.error().empty()) __builtin_trap();
    return 0;
  }
  const auto& list = events.value();
  if (list.size() > zivo::kCalendarMaxEvents) __builtin_trap();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!well_formed(list[i])) __builtin_trap();
    if (i > 0 && (list[i - 1].date_iso > list[i].date_iso ||
                  (list[i - 1].date_iso == list[i].date_iso && list[i - 1].time_hm > list[i].time_hm)))
      __builtin_trap();
  }
  return 0;
}
