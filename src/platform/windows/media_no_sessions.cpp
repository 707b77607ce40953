// The Windows build without the WinRT headers (mingw): no media sessions are listed, so snapshots
// are empty and transport requests find no session. The WinRT adapter is media_gsmtc.cpp.
#include "ports/media_sessions.h"

namespace zivo {
namespace {

class NoSessionList final : public MediaSessionList {
 public:
  std::size_t size() const override { return 0; }
  std::string source_app(std::size_t) override { return {}; }
  bool is_playing(std::size_t) override { return false; }
  std::optional<std::size_t> current() override { return std::nullopt; }
  std::optional<MediaTimelineFacts> timeline(std::size_t) override { return std::nullopt; }
  std::optional<MediaProperties> properties(std::size_t) override { return std::nullopt; }
  std::optional<MediaArt> thumbnail(std::size_t) override { return std::nullopt; }
  Status send(std::size_t, const MediaRequest&) override { return fail(std::string(kNoMediaSessionText)); }
};

class NoMediaSessions final : public MediaSessions {
 public:
  Result<std::unique_ptr<MediaSessionList>> list() override {
    return std::unique_ptr<MediaSessionList>(std::make_unique<NoSessionList>());
  }
};

}  // namespace

std::unique_ptr<MediaSessions> make_system_media_sessions() { return std::make_unique<NoMediaSessions>(); }

}  // namespace zivo
