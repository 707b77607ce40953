/*
 * Fetches a calendar feed over HTTP and parses it into events for the fetch_ics_calendar command.
 * The address is checked first, then the body is streamed into a FeedBody sink. Transport errors
 * are mapped to texts according to whether the reply head had arrived. Shutdown sets the cancel
 * flag that the request watches.
 */
#include "app/calendar/calendar_feature.h"

#include "core/calendar/calendar_feed.h"

namespace zivo {
namespace {

constexpr std::string_view kNoCalendarClient = "no HTTP client on this host";

// Collects the body once the reply turned out to be a success; a failing status ends the transfer.
class FeedBody : public HttpSink {
 public:
  Status begin(const WebHead& head) override {
    began = true;
    // The caller treats an aborted transfer after a head as carrying this status text as its
    // error.
    if (!is_success_status(head.status)) return fail(calendar_status_text(head.status));
    return ok_status();
  }
  Status write(std::string_view chunk) override {
    body.append(chunk);
    return ok_status();
  }
  bool began = false;
  std::string body;
};

}  // namespace

CalendarFeature::CalendarFeature(AppContext& ctx, HttpClient* http) : http_(http) {
  ctx.router.add("fetch_ics_calendar", answer_with([this](const CommandCall& call) {
                   return fetch_ics_calendar(call.params["url"].get<std::string>());
                 }));
}

Result<Json> CalendarFeature::fetch_ics_calendar(std::string_view url_arg) {
  const auto url = calendar_feed_address(url_arg);
  if (!url) return fail(url.error());
  // The address is validated before the client check, so a bad URL reports its own error even on a
  // host without HTTP.
  if (!http_) return fail(calendar_no_client_text(kNoCalendarClient));

  WebRequest request;
  request.url = url.value();
  request.user_agent = std::string(kCalendarUserAgent);
  request.timeout = kCalendarTimeout;
  request.max_body_bytes = kCalendarMaxBytes;
  request.cancel = &stopping_;
  FeedBody sink;
  const auto done = http_->stream(request, sink);
  if (!done) {
    const HttpError& error = done.error();
    if (error.kind == HttpErrorKind::kTooLarge) return fail(calendar_too_large_text());
    // Order matters: a too-large body wins over everything, then an abort after the head, then any
    // failure after the head, and finally failures before any head, which count as unreachable.
    if (error.kind == HttpErrorKind::kAborted && sink.began) return fail(error.text);  // the status text
    if (sink.began) return fail(calendar_read_failed_text(error));
    return fail(calendar_reach_failed_text(error));
  }
  auto events = read_calendar_feed(sink.body);
  if (!events) return fail(events.error());
  return to_json(events.value());
}

}  // namespace zivo
