#pragma once
// A read-only iCalendar (.ics) feed: the address rule, the reply checks and the reader that turns
// the feed's VEVENTs into CalendarEvents. The reader is deliberately lenient: times are shown as
// written (no zone conversion) and recurrences are not expanded, one entry per VEVENT.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"
#include "core/common/result.h"
#include "core/net/http.h"
#include "core/state/state.h"

namespace zivo {

inline constexpr std::string_view kCalendarUserAgent = "Zivo/1.0";
inline constexpr std::chrono::milliseconds kCalendarTimeout{12000};
inline constexpr std::uint64_t kCalendarMaxBytes = 5 * 1024 * 1024;
inline constexpr std::size_t kCalendarMaxEvents = 250;
inline constexpr std::size_t kCalendarUidChars = 48;

// The address to fetch: trimmed, "webcal://" turned into "https://".
Result<std::string> calendar_feed_address(std::string_view url);

// Failure texts around the request.
std::string calendar_reach_failed_text(const HttpError& error);
std::string calendar_read_failed_text(const HttpError& error);
std::string calendar_status_text(int status);
std::string calendar_too_large_text();
std::string calendar_no_client_text(std::string_view detail);

// The reply body (any bytes) to the command's result: UTF-8 with replacement, the 5 MB limit, the
// VCALENDAR check, then the events sorted and cut to 250.
Result<std::vector<CalendarEvent>> read_calendar_feed(std::string_view body);

// The steps, for tests and fuzzing.
std::string decode_utf8_lossy(std::string_view bytes);
std::vector<std::string> unfold_ics_lines(std::string_view text);
std::string unescape_ics_text(std::string_view value);
std::vector<CalendarEvent> read_ics_events(std::string_view text);
void sort_and_limit_events(std::vector<CalendarEvent>& events);

Json to_json(const std::vector<CalendarEvent>& events);

}  // namespace zivo
