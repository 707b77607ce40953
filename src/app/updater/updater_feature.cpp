/*
 * Checks an update feed and installs a release. check validates the feed address, fetches the feed
 * with a bounded request and compares its release with the running version. install first asks
 * every question that needs no network. It then streams the download into a StagedDownload, which
 * hashes and writes each chunk, and verifies the digest. Finally it hands the staged file to
 * SelfUpdate to swap in or run, and quits on success. Each request shares stopping_ as its cancel
 * flag, and shutdown sets it.
 */
#include "app/updater/updater_feature.h"

#include <fstream>

#include "core/events/event_names.h"
#include "core/shell/program_data.h"
#include "ports/sha256.h"

namespace zivo {
namespace {

constexpr std::string_view kNoUpdateClient = "No HTTP client on this host";
constexpr std::string_view kDownloading = "downloading";
constexpr std::string_view kVerifying = "verifying";
constexpr std::string_view kInstalling = "installing";

// The staged download: created when a successful reply starts, fed to the digest and the file
// chunk by chunk, removed again unless it is kept.
class StagedDownload : public HttpSink {
 public:
  StagedDownload(std::filesystem::path folder, std::filesystem::path file, std::function<void(int)> progress)
      : folder_(std::move(folder)), file_(std::move(file)), progress_(std::move(progress)), digest_(make_sha256()) {}
  ~StagedDownload() override {
    // Unless keep was called, destruction removes the partial or unverified file, so each early
    // return from install cleans up.
    if (!kept_) discard();
  }

  Status begin(const WebHead& head) override {
    // A non-success status refuses before any file is created, leaving discard nothing to remove.
    if (!is_success_status(head.status)) return fail(download_status_text(head.status));
    total_ = head.content_length;
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) return fail(error.message());
    out_.open(file_, std::ios::binary | std::ios::trunc);
    if (!out_) return fail("Cannot create " + path_to_utf8(file_));
    // Set only once the file is open, so discard removes only a file this download opened.
    created_ = true;
    return ok_status();
  }

  Status write(std::string_view chunk) override {
    // The digest sees each chunk before it is written, so the hash covers exactly the bytes
    // streamed.
    digest_->update(chunk);
    out_.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    if (!out_) return fail("Cannot write " + path_to_utf8(file_));
    received_ += chunk.size();
    // Progress is reported only for a known, nonzero length; for example, 524288 bytes of 2097152
    // calls download_percent(524288, 2097152).
    if (total_ && *total_ > 0) progress_(download_percent(received_, *total_));
    return ok_status();
  }

  Status close() {
    out_.close();
    // Closing flushes buffered data, so a short write that surfaces only here is still caught
    // before verifying.
    if (out_.fail()) return fail("Cannot write " + path_to_utf8(file_));
    return ok_status();
  }
  // Lower-case hex of the finished digest, taken after the last chunk.
  std::string hex_digest() { return hex_lower(digest_->finish()); }
  void keep() { kept_ = true; }
  void discard() {
    if (out_.is_open()) out_.close();
    if (!created_) return;
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
  }

 private:
  std::filesystem::path folder_;
  std::filesystem::path file_;
  std::function<void(int)> progress_;
  std::unique_ptr<Sha256> digest_;
  std::ofstream out_;
  std::optional<std::uint64_t> total_;
  std::uint64_t received_ = 0;
  bool created_ = false;
  bool kept_ = false;
};

}  // namespace

UpdaterFeature::UpdaterFeature(AppContext& ctx, HttpClient* http, SelfUpdate* self_update, std::string version,
                               std::function<void()> quit)
    : ctx_(ctx), http_(http), self_update_(self_update), version_(std::move(version)), quit_(std::move(quit)) {
  ctx.router.add("check_for_updates", answer_with([this](const CommandCall& call) -> Result<Json> {
                   auto result = check(call.params["feed_url"].get<std::string>());
                   if (!result) return fail(result.error());
                   return to_json(result.value());
                 }));
  ctx.router.add("install_update", answer_with([this](const CommandCall& call) -> Result<Json> {
                   const Json& digest = call.params["sha256"];
                   const Status installed = install(call.params["download_url"].get<std::string>(),
                                                    digest.is_string() ? std::optional(digest.get<std::string>()) : std::nullopt);
                   if (!installed) return fail(installed.error());
                   return Json();
                 }));
}

void UpdaterFeature::setup() {
  const ZivoUpdaterConfig config = ctx_.store.snapshot().updater;
  // No check is scheduled when auto-check is off or no feed is set.
  if (!config.auto_check || config.feed_url.empty()) return;
  startup_check_.start(std::chrono::duration_cast<std::chrono::milliseconds>(kStartupCheckDelay), [this, feed = config.feed_url] {
    // A failed start-up check is not worth a word: the user can check by hand.
    const auto result = check(feed);
    // Only an available update is announced; failures and up-to-date results stay silent.
    if (result && result.value().update_available) ctx_.bus.emit(events::kUpdateAvailable, to_json(result.value()));
  });
}

void UpdaterFeature::shutdown() {
  stopping_ = true;
  startup_check_.cancel();
}

WebRequest UpdaterFeature::request(std::string url, std::chrono::milliseconds timeout, std::uint64_t limit) const {
  WebRequest r;
  r.url = std::move(url);
  r.user_agent = updater_user_agent(version_);
  r.timeout = timeout;
  r.max_body_bytes = limit;
  r.cancel = &stopping_;
  return r;
}

void UpdaterFeature::emit_progress(std::string_view stage, int percent) {
  ctx_.bus.emit(events::kUpdateProgress, progress_json(stage, percent));
}

Result<UpdateCheckResult> UpdaterFeature::check(std::string_view feed_url) {
  const auto address = check_feed_address(feed_url);
  if (!address) return fail(address.error());
  if (!http_) return fail(std::string(kNoUpdateClient));
  auto reply = http_->get(request(address.value(), kFeedTimeout, kFeedMaxBytes));
  if (!reply) return fail(reply.error().text);
  // A transport error and an error status both fail, each with its own text.
  if (!is_success_status(reply.value().head.status)) return fail(update_status_text(reply.value().head.status));
  const auto release = read_update_feed(reply.value().body);
  if (!release) return fail(release.error());
  return make_check_result(version_, release.value());
}

Status UpdaterFeature::install(std::string_view download_url, const std::optional<std::string>& sha256) {
  const auto plan = plan_download(download_url, sha256);
  if (!plan) return fail(plan.error());
  if (!self_update_) return fail(no_self_update_text());
  if (!http_) return fail(std::string(kNoUpdateClient));

  // Everything that can refuse without the download is asked first, so a refusal costs nothing.
  const auto target = self_update_->executable();
  if (!target) return fail(target.error());
  const std::filesystem::path folder = ctx_.paths.data_folder / kUpdatesFolderName;
  const std::filesystem::path staged = folder / staged_file_name(plan.value().kind);
  // Both the running executable's path and the staged path are checked before anything is
  // downloaded.
  if (has_unsafe_path_characters(path_to_utf8(target.value())) || has_unsafe_path_characters(path_to_utf8(staged)))
    return fail(unsafe_path_text());
  if (const Status possible = self_update_->can_install(plan.value().kind, target.value()); !possible) return possible;

  emit_progress(kDownloading, kProgressStart);
  StagedDownload download(folder, staged, [this](int percent) { emit_progress(kDownloading, percent); });
  // stream drives download.begin and write; if either fails, install returns and the destructor
  // removes what was written.
  const auto done = http_->stream(request(plan.value().url, kDownloadTimeout, kDownloadMaxBytes), download);
  if (!done) return fail(done.error().text);
  if (const Status closed = download.close(); !closed) return closed;

  emit_progress(kVerifying, kProgressVerifying);
  // The expected digest comes from the plan and is compared with the file's lower-case hex digest.
  if (!digests_match(plan.value().expected_sha256, download.hex_digest())) return fail(checksum_mismatch_text());

  emit_progress(kInstalling, kProgressInstalling);
  // keep is set before the hand-over, so the destructor leaves the staged file for the swap or
  // installer; on failure it is removed explicitly below.
  download.keep();
  const Status handed_over = plan.value().kind == UpdateKind::kExecutable
                                 ? self_update_->swap_in(staged, target.value(), folder)
                                 : self_update_->start_installer(staged);
  if (!handed_over) {
    // Whatever went wrong, nothing unverified and nothing half-done stays behind to be run later.
    std::error_code ignored;
    std::filesystem::remove(staged, ignored);
    return handed_over;
  }
  // The app quits only after a successful hand-over; any failure returns with the app still
  // running.
  quit_();
  return ok_status();
}

}  // namespace zivo
