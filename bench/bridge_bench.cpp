// One command round trip through the browser host: HTTP POST on a kept-alive loopback connection,
// bridge parsing, the router's hop to the event loop, the reply.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "quiet_platform.h"
#include "app/app.h"
#include "host/browser/browser_host.h"
#include "ports/socket.h"

namespace {

using zivo::bench::NoLauncher;
using zivo::bench::NoMemory;
using zivo::bench::NoStartupEntry;

// Reads one HTTP response with a Content-Length body; returns false on any surprise.
bool read_response(zivo::TcpStream& stream, std::string& pending) {
  char buffer[4096];
  for (;;) {
    const auto head_end = pending.find("\r\n\r\n");
    if (head_end != std::string::npos) {
      const auto length_at = pending.find("Content-Length: ");
      if (length_at == std::string::npos || length_at > head_end) return false;
      const std::size_t length = std::stoul(pending.substr(length_at + 16));
      if (pending.size() >= head_end + 4 + length) {
        pending.erase(0, head_end + 4 + length);
        return true;
      }
    }
    auto got = stream.read_some(buffer, sizeof buffer);
    if (!got || got.value() == 0) return false;
    pending.append(buffer, got.value());
  }
}

void BrowserHostCommandRoundTrip(benchmark::State& state) {
  const auto root = std::filesystem::temp_directory_path() / "zivo-bench-bridge";
  std::filesystem::create_directories(root / "page");
  std::ofstream(root / "page" / "index.html") << "<!doctype html><html><head></head><body></body></html>";

  zivo::BrowserHost host({.page_dir = root / "page"});
  if (!host.start()) return state.SkipWithError("host did not start");
  NoLauncher launcher;
  NoMemory memory;
  NoStartupEntry startup_entry;
  zivo::App app(host, {launcher, memory, startup_entry}, zivo::app_paths(root / "Zivo"), zivo::default_state());
  std::thread loop([&] { host.run(app); });

  const std::string url = host.page_url();  // http://127.0.0.1:PORT/TOKEN/index.html
  const auto port_at = url.find(':', 7) + 1;
  const auto port = static_cast<std::uint16_t>(std::stoi(url.substr(port_at)));
  const std::string prefix = url.substr(url.find('/', port_at), url.rfind('/') - url.find('/', port_at) + 1);
  const std::string body = R"({"id":1,"cmd":"get_app_version","args":{}})";
  const std::string request = "POST " + prefix + "bridge/call HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nContent-Type: application/json\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body;

  auto stream = zivo::connect_loopback(port);
  if (!stream) {
    host.quit(0);
    loop.join();
    return state.SkipWithError("no connection");
  }
  std::string pending;
  for (auto _ : state) {
    if (!stream.value().write_all(request) || !read_response(stream.value(), pending)) {
      state.SkipWithError("round trip failed");
      break;
    }
  }
  stream.value().close();
  host.quit(0);
  loop.join();
  std::filesystem::remove_all(root);
}
BENCHMARK(BrowserHostCommandRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
