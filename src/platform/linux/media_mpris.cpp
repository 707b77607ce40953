// Media sessions on Linux: every MPRIS player on the session bus, read and driven over GDBus. Each
// call waits at most kMediaCallTimeoutMs; a player that let one time out is skipped for a while.
#include "platform/linux/media_mpris.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "core/media/mpris.h"
#include "core/media/session_choice.h"
#include "platform/linux/gdbus_calls.h"

namespace zivo {
namespace {

constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr const char* kPlayerPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
// MPRIS's "no track" id: SetPosition cannot name it, so a seek falls back to Seek.
constexpr std::string_view kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

using gdbus::CallResult;
using gdbus::Connection;
using gdbus::lookup;
using gdbus::text_value;
using gdbus::timed_out;
using gdbus::VariantPtr;

// For a remote D-Bus error the error name becomes the code and is stripped from error->message in
// place, so the text passed on holds only the peer's message; any other GError gives its numeric
// code as a decimal string.
std::string error_text(GError* error) {
  if (g_dbus_error_is_remote_error(error)) {
    char* name = g_dbus_error_get_remote_error(error);
    const std::string code = name != nullptr ? name : "";
    g_free(name);
    g_dbus_error_strip_remote_error(error);
    return media_platform_error_text(error->message, code);
  }
  return media_platform_error_text(error->message, std::to_string(error->code));
}

// Every media call goes through here, so each one waits at most kMediaCallTimeoutMs.
CallResult call(GDBusConnection* connection, const std::string& destination, const char* path, const char* interface,
                const char* method, GVariant* parameters, const GVariantType* reply_type) {
  return gdbus::call(connection, destination, path, interface, method, parameters, reply_type, kMediaCallTimeoutMs);
}

// A regular file of an allowed size, read whole; nothing for anything else (a FIFO or a device
// could block or never end).
std::optional<std::string> read_art_file(const std::string& path) {
  // O_NONBLOCK keeps open from waiting on a FIFO with no writer and O_NOCTTY keeps a terminal path
  // from becoming the controlling terminal; fstat then rejects anything that is not a regular
  // file.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  struct stat info {};
  // The size is checked against thumbnail_size_allowed before the buffer of st_size bytes is
  // allocated.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && thumbnail_size_allowed(static_cast<std::uint64_t>(info.st_size))) {
    std::string data(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t got = 0;
    // Reads until the buffer is full, retrying on EINTR and stopping at end of file or on error; a
    // file that shrank after fstat is cut to the bytes read, one that grew is read only up to its
    // old size, and no bytes at all give nothing.
    while (got < data.size()) {
      const ssize_t n = read(fd, data.data() + got, data.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    data.resize(got);
    if (!data.empty()) bytes = std::move(data);
  }
  close(fd);
  return bytes;
}

// Players send times as different D-Bus number types, so every integer type and double is
// accepted: uint64 is clamped to INT64_MAX, a double that is not finite or has magnitude of at
// least 9.2e18 gives nothing, else it is truncated toward zero (2.7e6 gives 2700000); any other
// type gives nothing.
std::optional<std::int64_t> integer_value(GVariant* value) {
  if (value == nullptr) return std::nullopt;
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT64)) return g_variant_get_int64(value);
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT64)) {
    const guint64 v = g_variant_get_uint64(value);
    return static_cast<std::int64_t>(std::min<guint64>(v, static_cast<guint64>(std::numeric_limits<std::int64_t>::max())));
  }
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT32)) return g_variant_get_int32(value);
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) return g_variant_get_uint32(value);
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE)) {
    const double v = g_variant_get_double(value);
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(v);
  }
  return std::nullopt;
}

// One entry per MPRIS bus name: bus_name is the listed name, owner the unique name every call is
// sent to. loaded is set by the first load attempt whatever its outcome; readable only once GetAll
// answered, and the fields below it are filled by that call.
struct Player {
  std::string bus_name;
  std::string owner;
  std::string source_app;
  bool loaded = false;
  bool readable = false;
  bool playing = false;
  std::string title;
  std::vector<std::string> artists;
  std::string album;
  std::string art_url;
  std::string track_id;
  std::optional<std::int64_t> length_us;
  std::optional<std::int64_t> position_us;
};

// Metadata that is missing or not a dictionary leaves the player's fields as they were;
// xesam:artist may be a string array or a single string.
void read_metadata(Player& player, GVariant* metadata) {
  if (metadata == nullptr || !g_variant_is_of_type(metadata, G_VARIANT_TYPE_VARDICT)) return;
  player.title = text_value(lookup(metadata, "xesam:title").get());
  player.album = text_value(lookup(metadata, "xesam:album").get());
  player.art_url = text_value(lookup(metadata, "mpris:artUrl").get());
  player.track_id = text_value(lookup(metadata, "mpris:trackid").get());
  player.length_us = integer_value(lookup(metadata, "mpris:length").get());
  VariantPtr artists = lookup(metadata, "xesam:artist");
  if (artists && g_variant_is_of_type(artists.get(), G_VARIANT_TYPE_STRING_ARRAY)) {
    gsize count = 0;
    const gchar** names = g_variant_get_strv(artists.get(), &count);
    // g_variant_get_strv lends the strings from the variant and allocates only the array, so only
    // the array is freed.
    for (gsize i = 0; i < count; ++i) player.artists.emplace_back(names[i]);
    g_free(names);
  } else if (std::string one = text_value(artists.get()); !one.empty()) {
    player.artists.push_back(std::move(one));
  }
}

// A snapshot of the players from one list() call, each loaded lazily at most once; silent_ refers
// to the SilentPeers owned by MprisSessions, which must outlive this list.
class MprisSessionList final : public MediaSessionList {
 public:
  MprisSessionList(Connection connection, std::vector<Player> players, gdbus::SilentPeers& silent, HttpBodyFetch fetch)
      : connection_(std::move(connection)), players_(std::move(players)), silent_(silent), fetch_(std::move(fetch)) {}

  std::size_t size() const override { return players_.size(); }
  std::string source_app(std::size_t index) override { return players_.at(index).source_app; }
  bool is_playing(std::size_t index) override { return load(index).playing; }

  // Loads every player, one GetAll each, to learn which ones play; first_playing_or_first then
  // picks among them in list order.
  std::optional<std::size_t> current() override {
    std::vector<MediaCandidate> candidates;
    for (std::size_t i = 0; i < players_.size(); ++i) candidates.push_back({players_[i].source_app, is_playing(i)});
    return first_playing_or_first(candidates);
  }

  // A missing position or length is reported as 0 ticks.
  std::optional<MediaTimelineFacts> timeline(std::size_t index) override {
    const Player& player = load(index);
    if (!player.readable) return std::nullopt;
    // The position was just read: nothing to add for its age.
    return MediaTimelineFacts{ticks_from_micros(player.position_us.value_or(0)), ticks_from_micros(player.length_us.value_or(0)), 0};
  }

  std::optional<MediaProperties> properties(std::size_t index) override {
    const Player& player = load(index);
    if (!player.readable) return std::nullopt;
    return MediaProperties{player.title, join_artists(player.artists), player.album};
  }

  // File art is read from disk, web art only when a fetch is configured and capped at
  // kMaxThumbnailBytes; any other source gives nothing. The size is checked again after either
  // read and the image type is sniffed from the bytes, so an unknown format gives nothing.
  std::optional<MediaArt> thumbnail(std::size_t index) override {
    const Player& player = load(index);
    if (!player.readable || player.art_url.empty()) return std::nullopt;
    const ArtSource source = media_art_source(player.art_url);
    std::optional<std::string> bytes;
    if (source.kind == ArtSource::Kind::kFile) {
      bytes = read_art_file(source.location);
    } else if (source.kind == ArtSource::Kind::kWeb && fetch_) {
      bytes = fetch_(source.location, static_cast<std::size_t>(kMaxThumbnailBytes), std::chrono::milliseconds(kArtFetchTimeoutMs));
    }
    if (!bytes || !thumbnail_size_allowed(bytes->size())) return std::nullopt;
    const auto type = sniff_image_type(*bytes);
    if (!type) return std::nullopt;
    return MediaArt{std::move(*bytes), std::string(*type)};
  }

  Status send(std::size_t index, const MediaRequest& request) override {
    const Player& player = players_.at(index);
    // A player that timed out recently is refused before any bus call.
    if (silent_.silent(player.owner)) return fail(std::string(kMediaPlayerSilentText));
    const char* method = nullptr;
    GVariant* parameters = nullptr;
    switch (request.action) {
      case MediaAction::kToggle: method = "PlayPause"; break;
      case MediaAction::kNext: method = "Next"; break;
      case MediaAction::kPrevious: method = "Previous"; break;
      case MediaAction::kPause: method = "Pause"; break;
      case MediaAction::kPlay: method = "Play"; break;
      // SetPosition needs a real track id that is a valid object path, as "o" requires; otherwise
      // Seek moves by the offset from the last read position, 0 if none: target 30 s with position
      // 10 s seeks by +30,000,000 − 10,000,000 = 20,000,000 µs.
      case MediaAction::kSeek: {
        const Player& loaded = load(index);
        const std::int64_t target = micros_from_ticks(request.position_ticks);
        if (!loaded.track_id.empty() && loaded.track_id != kNoTrack && g_variant_is_object_path(loaded.track_id.c_str())) {
          method = "SetPosition";
          parameters = g_variant_new("(ox)", loaded.track_id.c_str(), static_cast<gint64>(target));
        } else {
          method = "Seek";
          parameters = g_variant_new("(x)", static_cast<gint64>(target - loaded.position_us.value_or(0)));
        }
        break;
      }
    }
    // Checked again because the load for a seek may itself have timed out and marked the owner;
    // parameters is still floating, so ref_sink then unref frees it.
    if (silent_.silent(player.owner)) {
      if (parameters != nullptr) g_variant_unref(g_variant_ref_sink(parameters));
      return fail(std::string(kMediaPlayerSilentText));
    }
    // No reply type is given: only an error from the call matters.
    CallResult result = call(connection_.get(), player.owner, kPlayerPath, kPlayerInterface, method, parameters, nullptr);
    if (result.error) return failure(player.owner, result.error.get());
    return ok_status();
  }

 private:
  // A time-out marks the owner so later calls skip it for the silence period; other errors are
  // reported with error_text.
  Status failure(const std::string& owner, GError* error) {
    if (timed_out(error)) {
      silent_.mark(owner);
      return fail(std::string(kMediaPlayerSilentText));
    }
    return fail(error_text(error));
  }

  // One GetAll per player and listing: status, metadata and position together.
  const Player& load(std::size_t index) {
    // loaded is set before the call, so a silent or failing player is not asked again within this
    // list; readable then stays false and timeline, properties and thumbnail give nothing while
    // is_playing is false.
    Player& player = players_.at(index);
    if (player.loaded) return player;
    player.loaded = true;
    if (silent_.silent(player.owner)) return player;
    CallResult result = call(connection_.get(), player.owner, kPlayerPath, kPropertiesInterface, "GetAll",
                             g_variant_new("(s)", kPlayerInterface), G_VARIANT_TYPE("(a{sv})"));
    if (result.error) {
      if (timed_out(result.error.get())) silent_.mark(player.owner);
      return player;
    }
    // The reply is (a{sv}); child 0 is the property dictionary.
    VariantPtr properties(g_variant_get_child_value(result.reply.get(), 0));
    player.readable = true;
    // Only the exact status "Playing" counts; Paused, Stopped or a missing status do not.
    player.playing = text_value(lookup(properties.get(), "PlaybackStatus").get()) == "Playing";
    VariantPtr metadata = lookup(properties.get(), "Metadata");
    read_metadata(player, metadata.get());
    player.position_us = integer_value(lookup(properties.get(), "Position").get());
    return player;
  }

  Connection connection_;
  std::vector<Player> players_;
  gdbus::SilentPeers& silent_;
  HttpBodyFetch fetch_;
};

// Owns the bus connection holder and the SilentPeers shared by every list it makes, so a player's
// silence lasts across listings.
class MprisSessions final : public MediaSessions {
 public:
  explicit MprisSessions(MprisOptions options)
      : options_(std::move(options)), connection_(options_.bus_address, gdbus::session_bus_address, kMediaCallTimeoutMs) {}

  // One ListNames call, then one GetNameOwner call per name that mpris_source_app accepts; a
  // ListNames time-out reads as the service being unavailable.
  Result<std::unique_ptr<MediaSessionList>> list() override {
    Connection connection = connection_.get();
    if (!connection) return fail(std::string(kMediaServiceUnavailableText));
    CallResult names = call(connection.get(), kBusName, kBusPath, kBusName, "ListNames", nullptr, G_VARIANT_TYPE("(as)"));
    if (names.error) return fail(timed_out(names.error.get()) ? std::string(kMediaServiceUnavailableText) : error_text(names.error.get()));

    std::vector<MprisName> found;
    VariantPtr list(g_variant_get_child_value(names.reply.get(), 0));
    gsize count = 0;
    const gchar** all = g_variant_get_strv(list.get(), &count);
    for (gsize i = 0; i < count; ++i) {
      if (!mpris_source_app(all[i])) continue;
      CallResult owner = call(connection.get(), kBusName, kBusPath, kBusName, "GetNameOwner", g_variant_new("(s)", all[i]),
                              G_VARIANT_TYPE("(s)"));
      if (owner.error) continue;  // gone since the listing
      const gchar* unique = nullptr;
      // "&s" borrows the unique name from the reply, which lives until the end of this iteration.
      g_variant_get(owner.reply.get(), "(&s)", &unique);
      found.push_back({all[i], unique});
    }
    g_free(all);

    std::vector<Player> players;
    // mpris_bus_order sets the order of the players, and so the order current() picks from.
    for (auto& name : mpris_bus_order(std::move(found))) {
      Player player;
      player.source_app = mpris_source_app(name.bus_name).value_or("");
      player.bus_name = std::move(name.bus_name);
      player.owner = std::move(name.owner);
      players.push_back(std::move(player));
    }
    return std::unique_ptr<MediaSessionList>(
        std::make_unique<MprisSessionList>(std::move(connection), std::move(players), silent_, options_.fetch));
  }

 private:
  MprisOptions options_;
  gdbus::BusConnection connection_;
  gdbus::SilentPeers silent_{std::chrono::milliseconds(kSilentPlayerPauseMs)};
};

}  // namespace

std::unique_ptr<MediaSessions> make_mpris_media_sessions(MprisOptions options) {
  return std::make_unique<MprisSessions>(std::move(options));
}

std::unique_ptr<MediaSessions> make_system_media_sessions() {
  // The default session bus, with web art fetched through curl.
  return make_mpris_media_sessions({.bus_address = {}, .fetch = make_curl_body_fetch()});
}

}  // namespace zivo
