#pragma once
// fetch_ics_calendar: one GET of the user's feed, read by the core reader. Nothing is kept between
// calls.
#include <atomic>

#include "app/feature.h"
#include "ports/http_client.h"

namespace zivo {

class CalendarFeature : public Feature {
 public:
  CalendarFeature(AppContext& ctx, HttpClient* http);
  void shutdown() override { stopping_ = true; }

  Result<Json> fetch_ics_calendar(std::string_view url);

 private:
  HttpClient* http_;
  std::atomic<bool> stopping_{false};
};

}  // namespace zivo
