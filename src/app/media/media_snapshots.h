#pragma once
// Building a snapshot from the platform's sessions, and sending a transport request to one of
// them. Both block on the platform (bounded by the adapter), so they run on blocking workers and
// on the status poll loop's thread.
#include <cstdint>
#include <optional>
#include <string>

#include "core/common/result.h"
#include "core/media/media_snapshot.h"
#include "ports/media_sessions.h"

namespace zivo {

// No sessions source (null) or one that cannot list gives the empty snapshot; a snapshot never
// fails.
MediaSnapshot build_media_snapshot(MediaSessions* sessions, const std::optional<std::string>& preferred,
                                   std::int64_t now_ticks, bool with_thumbnail);

// control_media: `action` and `seek_secs` as the page sent them.
Status send_media_request(MediaSessions* sessions, const std::optional<std::string>& preferred,
                          const std::string& action, std::optional<double> seek_secs);

}  // namespace zivo
