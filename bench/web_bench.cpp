// The connected features' readers and the update download: parse of a 1 MB iCalendar feed, a
// forecast reply and both update feed forms; a download through the HTTP port into a file with a
// running SHA-256 against the loopback stand-in (scripts/bench.sh starts it and compares curl).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/calendar/calendar_feed.h"
#include "core/updater/updater.h"
#include "core/weather/weather.h"
#include "ports/http_client.h"
#include "ports/sha256.h"

namespace {

// Whole events are appended until the text reaches the requested size, and then the calendar is
// closed, so the result overshoots by less than one event plus the closing line. The date and time
// digits vary with i through i % 3, i % 18 and i % 50. Each event also carries a folded
// continuation line, an escaped comma and newline, a description and a weekly rule for the reader
// to handle.
std::string ics_of_about(std::size_t bytes) {
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  for (int i = 0; text.size() < bytes; ++i) {
    text += "BEGIN:VEVENT\r\nUID:event-" + std::to_string(i) + "@zivo.bench\r\nDTSTART;TZID=Europe/Paris:2025" +
            std::to_string(10 + i % 3) + std::to_string(10 + i % 18) + "T0930" + std::to_string(10 + i % 50) +
            "\r\nSUMMARY:Planning session number " + std::to_string(i) + " with a title long enough to be\r\n  folded\\, once\r\n"
            "DESCRIPTION:Notes that the reader skips\\nover two lines\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\n";
  }
  return text + "END:VCALENDAR\r\n";
}

void IcsParseOneMegabyte(benchmark::State& state) {
  const std::string text = ics_of_about(1024 * 1024);
  for (auto _ : state) benchmark::DoNotOptimize(zivo::read_calendar_feed(text));
  // Bytes per second are measured over the generated text, which is a little over 1 MiB.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(IcsParseOneMegabyte)->Unit(benchmark::kMillisecond);

std::string forecast_reply() {
  std::string times, temps, codes;
  for (int h = 0; h < 24; ++h) {
    const char* sep = h ? "," : "";
    // Hour 0 gets no leading comma, and hours below 10 gain a leading zero, so h = 7 gives the
    // hour 07:00.
    times += std::string(sep) + "\"2025-03-01T" + (h < 10 ? "0" : "") + std::to_string(h) + ":00\"";
    // Over the 24 hours, temperatures cycle from 24.4 to 32.4 and weather codes from 0 to 3.
    temps += std::string(sep) + std::to_string(24 + h % 9) + ".4";
    codes += std::string(sep) + std::to_string(h % 4);
  }
  return R"({"latitude":14.6,"longitude":121.0,"timezone":"Asia/Manila","current":{"time":"2025-03-01T10:15","temperature_2m":31.4,)"
         R"("apparent_temperature":36.2,"relative_humidity_2m":63,"weather_code":2},"hourly":{"time":[)" + times +
         R"(],"temperature_2m":[)" + temps + R"(],"weather_code":[)" + codes + "]}}";
}

void ForecastReplyParse(benchmark::State& state) {
  const std::string body = forecast_reply();
  const zivo::GeocodedPlace place{"Manila", "Philippines", 14.6, 121.0};
  for (auto _ : state) benchmark::DoNotOptimize(zivo::read_forecast_reply(body, place, "C"));
}
BENCHMARK(ForecastReplyParse)->Unit(benchmark::kMicrosecond);

// Argument 0 parses the flat form. Argument 1 parses a release reply with 20 zip assets whose
// digest is null, plus one setup asset whose sha256 digest is 64 'a' characters, for 21 assets in
// all.
void UpdateFeedParse(benchmark::State& state) {
  const std::string digest(64, 'a');
  std::string assets;
  for (int i = 0; i < 20; ++i)
    assets += std::string(i ? "," : "") + R"({"name":"Zivo-)" + std::to_string(i) + R"(.zip","browser_download_url":"https://h/z)" +
              std::to_string(i) + R"(","digest":null})";
  const std::string github = R"({"tag_name":"v1.0.30","body":"Release notes","assets":[)" + assets +
                             R"(,{"name":"Zivo-Setup.exe","browser_download_url":"https://h/s.exe","digest":"sha256:)" + digest + "\"}]}";
  const std::string latest = R"({"version":"1.0.30","notes":"n","download_url":"https://updates.zivo.app/Zivo.exe","sha256":")" + digest + "\"}";
  // This is a reference to whichever local the argument picks; both locals outlive the loop.
  const std::string& body = state.range(0) ? github : latest;
  for (auto _ : state) benchmark::DoNotOptimize(zivo::read_update_feed(body));
  state.SetLabel(state.range(0) ? "GitHub Releases reply, 21 assets" : "latest.json");
}
BENCHMARK(UpdateFeedParse)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The update download's own path: each chunk into the digest and the file.
class DigestFile : public zivo::HttpSink {
 public:
  // The file is truncated on construction, so each sink starts from an empty file; begin accepts
  // any head.
  explicit DigestFile(const std::filesystem::path& file) : out_(file, std::ios::binary | std::ios::trunc) {}
  zivo::Status begin(const zivo::WebHead&) override { return zivo::ok_status(); }
  zivo::Status write(std::string_view chunk) override {
    digest_->update(chunk);
    out_.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    return zivo::ok_status();
  }
  // Closes the file before returning the lowercase hex digest of every chunk written so far.
  std::string finish() {
    out_.close();
    return zivo::hex_lower(digest_->finish());
  }

 private:
  std::ofstream out_;
  std::unique_ptr<zivo::Sha256> digest_ = zivo::make_sha256();
};

void DownloadWithDigestFromLoopback(benchmark::State& state) {
  const char* base = std::getenv("ZIVO_FAKE_HTTP");
  // Without the base address the benchmark is skipped rather than failed.
  if (base == nullptr) {
    state.SkipWithError("ZIVO_FAKE_HTTP not set: scripts/bench.sh starts the loopback server");
    return;
  }
  auto client = zivo::make_system_http_client();
  const auto file = std::filesystem::temp_directory_path() / "zivo-bench-download.bin";
  zivo::WebRequest request;
  request.url = std::string(base) + "/bench/payload.bin";
  request.user_agent = zivo::updater_user_agent("bench");
  request.timeout = zivo::kDownloadTimeout;
  request.max_body_bytes = zivo::kDownloadMaxBytes;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    // A fresh sink on each iteration restarts both the file and the digest.
    DigestFile sink(file);
    const auto head = client->stream(request, sink);
    // A failed stream skips the benchmark and leaves the loop at once.
    if (!head) {
      state.SkipWithError(head.error().text.c_str());
      break;
    }
    benchmark::DoNotOptimize(sink.finish());
    // Only a declared content length is counted; a reply without one adds 0 bytes to the
    // throughput.
    bytes += head.value().content_length.value_or(0);
  }
  std::filesystem::remove(file);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(DownloadWithDigestFromLoopback)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
