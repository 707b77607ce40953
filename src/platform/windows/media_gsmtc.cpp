// Media sessions on Windows: the global system media transport controls (WinRT). Builds with MSVC
// and the Windows SDK only (mingw has no Windows.Media.Control headers; it builds
// media_no_sessions.cpp instead). Every asynchronous call is waited for at most
// kMediaCallTimeoutMs: a player that never answers must not hold a worker for good.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include <winrt/Windows.Foundation.Collections.h>
#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.Media.Control.h>
#include <winrt/Windows.Storage.Streams.h>

#include "ports/media_sessions.h"

namespace zivo {
namespace {

using winrt::Windows::Foundation::AsyncStatus;
using winrt::Windows::Media::Control::GlobalSystemMediaTransportControlsSession;
using winrt::Windows::Media::Control::GlobalSystemMediaTransportControlsSessionManager;
using winrt::Windows::Media::Control::GlobalSystemMediaTransportControlsSessionMediaProperties;
using winrt::Windows::Media::Control::GlobalSystemMediaTransportControlsSessionPlaybackStatus;

// Thrown by await_bounded when a call does not finish in time, so callers can tell a silent player
// from a platform error.
struct TimedOut {};

// Every worker that touches the sessions joins the multithreaded apartment itself. A thread that
// already sits in another apartment (RPC_E_CHANGED_MODE) can still make these calls.
void join_apartment() {
  // Kept per thread, so each worker initialises once; the result of CoInitializeEx is not checked
  // and the flag is set regardless.
  thread_local bool joined = false;
  if (joined) return;
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  joined = true;
}

template <class Operation>
auto await_bounded(const Operation& operation) {
  // Waits up to kMediaCallTimeoutMs and returns the operation's result; any status other than
  // Completed or Error, including Canceled, is cancelled and reported as TimedOut.
  if (operation.wait_for(std::chrono::milliseconds(kMediaCallTimeoutMs)) != AsyncStatus::Completed) {
    // A failed operation throws its own error from GetResults; a pending one is given up.
    if (operation.Status() == AsyncStatus::Error) return operation.GetResults();
    operation.Cancel();
    throw TimedOut{};
  }
  return operation.GetResults();
}

std::string hex_code(HRESULT code) {
  char text[16];
  // Formats as 0x plus eight upper-case hex digits: the code -1 becomes 0xFFFFFFFF, 11 characters
  // with the terminator, within the 16-byte buffer.
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
  return text;
}

std::string platform_text(const winrt::hresult_error& error) {
  return media_platform_error_text(winrt::to_string(error.message()), hex_code(error.code()));
}

class GsmtcSessionList final : public MediaSessionList {
 public:
  // properties_ starts with one empty slot per session, so slot i caches the media properties of
  // sessions_[i].
  GsmtcSessionList(GlobalSystemMediaTransportControlsSessionManager manager,
                   std::vector<GlobalSystemMediaTransportControlsSession> sessions)
      : manager_(std::move(manager)), sessions_(std::move(sessions)), properties_(sessions_.size()) {}

  std::size_t size() const override { return sessions_.size(); }

  std::string source_app(std::size_t index) override {
    // at() throws on an out-of-range index, and that, like any platform error, is caught and read
    // as no app.
    try {
      return winrt::to_string(sessions_.at(index).SourceAppUserModelId());
    } catch (...) {
      return {};
    }
  }

  // Failures of any kind, including a bad index, read as not playing.
  bool is_playing(std::size_t index) override {
    try {
      return sessions_.at(index).GetPlaybackInfo().PlaybackStatus() ==
             GlobalSystemMediaTransportControlsSessionPlaybackStatus::Playing;
    } catch (...) {
      return false;
    }
  }

  std::optional<std::size_t> current() override {
    try {
      const auto session = manager_.GetCurrentSession();
      if (!session) return std::nullopt;
      for (std::size_t i = 0; i < sessions_.size(); ++i) {
        // The current session is matched against the snapshot taken at listing; a session that
        // arrived since is reported as no current one.
        if (sessions_[i] == session) return i;
      }
    } catch (...) {
    }
    return std::nullopt;
  }

  std::optional<MediaTimelineFacts> timeline(std::size_t index) override {
    try {
      const auto timeline = sessions_.at(index).GetTimelineProperties();
      // WinRT's clock counts 100-nanosecond ticks from 1601-01-01, as core expects.
      return MediaTimelineFacts{timeline.Position().count(), timeline.EndTime().count(),
                                timeline.LastUpdatedTime().time_since_epoch().count()};
    } catch (...) {
      return std::nullopt;
    }
  }

  std::optional<MediaProperties> properties(std::size_t index) override {
    const auto props = media_properties(index);
    if (!props) return std::nullopt;
    try {
      return MediaProperties{winrt::to_string(props.Title()), winrt::to_string(props.Artist()),
                             winrt::to_string(props.AlbumTitle())};
    } catch (...) {
      return std::nullopt;
    }
  }

  std::optional<MediaArt> thumbnail(std::size_t index) override {
    const auto props = media_properties(index);
    if (!props) return std::nullopt;
    try {
      const auto reference = props.Thumbnail();
      if (!reference) return std::nullopt;
      // Opening the stream and loading it are both bounded; the size is checked by
      // thumbnail_size_allowed before it is narrowed to 32 bits, and a short load gives no art.
      const auto stream = await_bounded(reference.OpenReadAsync());
      const std::uint64_t size = stream.Size();
      if (!thumbnail_size_allowed(size)) return std::nullopt;
      winrt::Windows::Storage::Streams::DataReader reader(stream);
      const std::uint32_t count = static_cast<std::uint32_t>(size);
      if (await_bounded(reader.LoadAsync(count)) != count) return std::nullopt;
      MediaArt art;
      art.bytes.resize(count);
      reader.ReadBytes(winrt::array_view<std::uint8_t>(reinterpret_cast<std::uint8_t*>(art.bytes.data()),
                                                        reinterpret_cast<std::uint8_t*>(art.bytes.data()) + count));
      // A missing content type does not lose the image: the bytes are returned with content_type
      // left at its initial value.
      try {
        art.content_type = winrt::to_string(stream.ContentType());
      } catch (...) {
      }
      return art;
    } catch (...) {
      return std::nullopt;
    }
  }

  Status send(std::size_t index, const MediaRequest& request) override {
    try {
      const auto& session = sessions_.at(index);
      // Whether the session accepted the request is not reported: the page sees the next snapshot.
      switch (request.action) {
        // The Try result is dropped; awaiting it only brings out timeouts and platform errors,
        // which the two catches turn into distinct texts.
        case MediaAction::kToggle: await_bounded(session.TryTogglePlayPauseAsync()); break;
        case MediaAction::kNext: await_bounded(session.TrySkipNextAsync()); break;
        case MediaAction::kPrevious: await_bounded(session.TrySkipPreviousAsync()); break;
        case MediaAction::kPause: await_bounded(session.TryPauseAsync()); break;
        case MediaAction::kPlay: await_bounded(session.TryPlayAsync()); break;
        case MediaAction::kSeek: await_bounded(session.TryChangePlaybackPositionAsync(request.position_ticks)); break;
      }
      return ok_status();
    } catch (const TimedOut&) {
      return fail(std::string(kMediaPlayerSilentText));
    } catch (const winrt::hresult_error& error) {
      return fail(platform_text(error));
    }
  }

 private:
  // Asked once per session and listing; a failure reads as no properties.
  GlobalSystemMediaTransportControlsSessionMediaProperties media_properties(std::size_t index) {
    // An empty optional means not yet asked; a held null properties object means asked and failed,
    // so a failed session is not asked again within this listing.
    auto& cached = properties_.at(index);
    if (!cached) {
      try {
        cached = await_bounded(sessions_[index].TryGetMediaPropertiesAsync());
      } catch (...) {
        cached = GlobalSystemMediaTransportControlsSessionMediaProperties{nullptr};
      }
    }
    return *cached;
  }

  GlobalSystemMediaTransportControlsSessionManager manager_;
  std::vector<GlobalSystemMediaTransportControlsSession> sessions_;
  std::vector<std::optional<GlobalSystemMediaTransportControlsSessionMediaProperties>> properties_;
};

class GsmtcSessions final : public MediaSessions {
 public:
  Result<std::unique_ptr<MediaSessionList>> list() override {
    // Joined before any WinRT call on this worker.
    join_apartment();
    try {
      // Only the manager request decides success: if enumerating sessions fails, an empty list is
      // still returned as a result.
      auto manager = await_bounded(GlobalSystemMediaTransportControlsSessionManager::RequestAsync());
      std::vector<GlobalSystemMediaTransportControlsSession> sessions;
      try {
        for (const auto& session : manager.GetSessions()) sessions.push_back(session);
      } catch (...) {
        sessions.clear();  // listing failed: no sessions
      }
      return std::unique_ptr<MediaSessionList>(std::make_unique<GsmtcSessionList>(std::move(manager), std::move(sessions)));
    } catch (const TimedOut&) {
      // A manager that does not answer in time reads as the service being unavailable rather than
      // as a silent player.
      return fail(std::string(kMediaServiceUnavailableText));
    } catch (const winrt::hresult_error& error) {
      return fail(platform_text(error));
    }
  }
};

}  // namespace

// Each call builds a fresh factory with no state of its own; each listing carries its own sessions
// and cache.
std::unique_ptr<MediaSessions> make_system_media_sessions() { return std::make_unique<GsmtcSessions>(); }

}  // namespace zivo
