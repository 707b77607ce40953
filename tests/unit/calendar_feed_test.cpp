/*
 * Tests reading an iCal feed into CalendarEvent records. calendar_feed_address checks and rewrites
 * the feed URL. read_calendar_feed checks the reply body and its size, unfolds continuation lines,
 * and keeps only events with a summary and a valid start date. It returns them sorted by date then
 * time, capped at 250. Smaller tests cover unfolding, lossy UTF-8 decoding and the JSON shape of a
 * record.
 */
#include "core/calendar/calendar_feed.h"

#include <gtest/gtest.h>

namespace zivo {
namespace {

// Wraps an event body in the CRLF VCALENDAR header and footer that the reader requires.
std::string feed(std::string_view body) { return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + std::string(body) + "END:VCALENDAR\r\n"; }

// Returns an empty list on failure, so the caller's size assertion fails instead of touching a
// missing value.
std::vector<CalendarEvent> read(std::string_view body) {
  auto events = read_calendar_feed(feed(body));
  EXPECT_TRUE(events) << events.error();
  return events ? events.value() : std::vector<CalendarEvent>{};
}

TEST(CalendarFeed, AddressRules) {
  EXPECT_EQ(calendar_feed_address("  webcal://cal.example/a.ics ").value(), "https://cal.example/a.ics");
  EXPECT_EQ(calendar_feed_address("http://127.0.0.1:9/a.ics").value(), "http://127.0.0.1:9/a.ics");
  EXPECT_EQ(calendar_feed_address(" ").error(), "Calendar .ics URL is empty");
  for (const char* bad : {"WEBCAL://cal.example/a.ics", "ftp://cal.example/a.ics", "HTTPS://x/a.ics", "cal.example"}) {
    EXPECT_EQ(calendar_feed_address(bad).error(), "URL must start with https://, http://, or webcal://") << bad;
  }
}

TEST(CalendarFeed, ReplyChecks) {
  EXPECT_EQ(calendar_status_text(404), "Calendar server returned HTTP 404 Not Found");
  // A body without the VCALENDAR wrapper is refused, even when it holds a valid event.
  EXPECT_EQ(read_calendar_feed("BEGIN:VEVENT\nSUMMARY:x\nDTSTART:20250301\nEND:VEVENT\n").error(),
            "URL did not return a valid iCal (.ics) calendar feed");
  EXPECT_EQ(read_calendar_feed("begin:vcalendar\n").error(), "URL did not return a valid iCal (.ics) calendar feed");
  // Padding the feed to exactly kCalendarMaxBytes shows that the limit itself is accepted.
  std::string big = feed("");
  big.append(kCalendarMaxBytes - big.size(), 'x');
  EXPECT_TRUE(read_calendar_feed(big));
  // Invalid bytes become U+FFFD (three bytes each), which can push a feed over the limit.
  big.back() = '\xff';
  EXPECT_EQ(read_calendar_feed(big).error(), "Calendar feed exceeds 5 MB limit");
}

// Sorting is by date then time. a2 and a3 both read 09:30 and keep feed order, and the all-day a1
// follows them. a4's time T9 is malformed, so it falls back to all day on 2025-03-02. TZID and Z
// times are shown as written, not converted. Unknown escapes such as \x and a trailing lone
// backslash stay literal.
TEST(CalendarFeed, FoldingEscapesAndStartForms) {
  const auto events = read(
      "BEGIN:VEVENT\r\nUID:a1\r\nSUMMARY:Lunch\\, team\\nroom\r\nDTSTART;VALUE=DATE:20250301\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:a2\r\nSUMMARY:Quarterly plan\r\n ning review\r\nDTSTART;TZID=Europe/Paris:20250301T093000\r\nEND:VEVENT\r\n"
      "begin:vevent\nUID:a3\nsummary;LANGUAGE=en: Stand-up \nDTSTART:20250301T093000Z\nend:VEVENT\n"
      "BEGIN:VEVENT\nUID:a4\nSUMMARY:Odd \\x back\\\\slash\\;\\\nDTSTART:20250302T9\nEND:VEVENT\n");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].title, "Quarterly planning review");
  EXPECT_EQ(events[0].time_hm, "09:30");
  EXPECT_EQ(events[1].title, "Stand-up");
  EXPECT_EQ(events[1].time_hm, "09:30");
  EXPECT_EQ(events[1].date_iso, "2025-03-01");
  // "All day" sorts after every clock time of its day.
  EXPECT_EQ(events[2].title, "Lunch, team room");
  EXPECT_EQ(events[2].time_hm, "All day");
  EXPECT_EQ(events[2].id, "ics-a1");
  EXPECT_EQ(events[3].title, "Odd \\x back\\slash;\\");
  EXPECT_EQ(events[3].time_hm, "All day");
  EXPECT_FALSE(events[3].done);
}

// The long-UID event sorts first, on 2025-02-28, and its id keeps only 48 of the 60 characters.
// The other three have no UID, so they get numbered ids. Events dropped for a missing summary or a
// bad date take no number, and neither do the line without a colon or the SUMMARY outside any
// event.
TEST(CalendarFeed, DroppedEventsTakeNoOrdinal) {
  const auto events = read(
      "BEGIN:VEVENT\nSUMMARY:first\nDTSTART:20250301T080000\nEND:VEVENT\n"
      "BEGIN:VEVENT\nDTSTART:20250301T090000\nEND:VEVENT\n"          // no summary
      "BEGIN:VEVENT\nSUMMARY:no date\nDTSTART:2025-03-01\nEND:VEVENT\n"  // not a date
      "BEGIN:VEVENT\nSUMMARY:second\nDTSTART:20250301T100000\nEND:VEVENT\n"
      "BEGIN:VEVENT\nSUMMARY:third\nthis line has no colon\nDTSTART:20250301T110000\nEND:VEVENT\n"
      "SUMMARY:outside any event\n"
      "BEGIN:VEVENT\nUID:" + std::string(60, 'u') + "\nSUMMARY:long uid\nDTSTART:20250228\nEND:VEVENT\n");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].id, "ics-" + std::string(48, 'u'));
  EXPECT_EQ(events[1].id, "ics-2025-03-01-1");
  EXPECT_EQ(events[2].id, "ics-2025-03-01-2");
  EXPECT_EQ(events[3].id, "ics-2025-03-01-3");
}

// The loop writes 299 events in descending date order, so the reader must sort them. For example,
// i=299 gives 20261120 and i=1 gives 20260102. The RRULE event is read only once, so there are 300
// events, cut to the earliest 250, which keeps e1 to e249.
TEST(CalendarFeed, RecurrenceIsNotExpandedAndTheEarliest250Stay) {
  std::string body = "BEGIN:VEVENT\nSUMMARY:weekly\nDTSTART:20250101T080000\nRRULE:FREQ=WEEKLY;COUNT=10\nEND:VEVENT\n";
  for (int i = 299; i >= 1; --i) {
    char date[16];
    std::snprintf(date, sizeof date, "2026%02d%02d", 1 + i / 28, 1 + i % 28);
    body += "BEGIN:VEVENT\nSUMMARY:e" + std::to_string(i) + "\nDTSTART:" + date + "T120000\nEND:VEVENT\n";
  }
  const auto events = read(body);
  ASSERT_EQ(events.size(), 250u);
  EXPECT_EQ(events[0].title, "weekly");
  EXPECT_EQ(events[1].title, "e1");
  EXPECT_EQ(events[249].title, "e249");
}

// The first line's leading space is not a continuation, since no line precedes it. The lone CR
// after A is not a line break, so the tab-led b joins A. The final line needs no terminator.
TEST(CalendarFeed, UnfoldingAtTheStartAndLoneCarriageReturns) {
  EXPECT_EQ(unfold_ics_lines(" lead\r\nA\r\r\n\tb\nC"), (std::vector<std::string>{" lead", "Ab", "C"}));
  EXPECT_EQ(decode_utf8_lossy("a\xff\xc3\xa9"), "a\xEF\xBF\xBD\xc3\xa9");
}

// Field order in the dump follows the record's member order.
TEST(CalendarFeed, JsonKeepsTheRecordOrder) {
  const Json json = to_json(read("BEGIN:VEVENT\nUID:x\nSUMMARY:s\nDTSTART:20250301\nEND:VEVENT\n"));
  EXPECT_EQ(json.dump(), R"([{"id":"ics-x","title":"s","time_hm":"All day","date_iso":"2025-03-01","done":false}])");
}

}  // namespace
}  // namespace zivo
