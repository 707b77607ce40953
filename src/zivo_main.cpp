// Zivo's entry point: start-up, then one host runs the windows and the loop.
//   zivo [--host=browser] [--port N] [--page-dir DIR] [--test-hooks]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/startup.h"
#include "core/shell/program_data.h"
#include "host/browser/browser_host.h"
#include "ports/environment.h"
#include "ports/launcher.h"

namespace {

constexpr std::string_view kUsage =
    "usage: zivo [--host=browser] [--port N] [--page-dir DIR] [--test-hooks]\n";
constexpr std::string_view kBuildFailed = "error while building Zivo";

struct Options {
  std::string host = "browser";
  std::uint16_t port = 0;
  std::optional<std::filesystem::path> page_dir;
  bool test_hooks = false;
};

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto value = [&](std::string_view name) -> std::optional<std::string> {
      if (arg.starts_with(std::string(name) + "=")) return std::string(arg.substr(name.size() + 1));
      if (arg == name && i + 1 < argc) return std::string(argv[++i]);
      return std::nullopt;
    };
    if (auto host = value("--host")) {
      options.host = *host;
    } else if (auto port = value("--port")) {
      char* end = nullptr;
      const long number = std::strtol(port->c_str(), &end, 10);
      if (port->empty() || *end != '\0' || number < 0 || number > 65535) return std::nullopt;
      options.port = static_cast<std::uint16_t>(number);
    } else if (auto dir = value("--page-dir")) {
      options.page_dir = zivo::path_from_utf8(*dir);
    } else if (arg == "--test-hooks") {
      options.test_hooks = true;
    } else {
      return std::nullopt;
    }
  }
  if (options.host != "browser") return std::nullopt;
  return options;
}

// The built page: ZIVO_PAGE_DIR, else "page" beside the executable, else the page/dist folder of
// the source tree this program was built from.
std::filesystem::path find_page_dir() {
  if (auto dir = zivo::get_environment("ZIVO_PAGE_DIR"); dir && !dir->empty()) return zivo::path_from_utf8(*dir);
  const auto beside = zivo::path_from_utf8(zivo::executable_path()).parent_path() / "page";
  std::error_code error;
  if (std::filesystem::exists(beside / "index.html", error)) return beside;
  return zivo::path_from_utf8(ZIVO_SOURCE_PAGE_DIR);
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse_options(argc, argv);
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }

  auto startup = zivo::start_up();
  if (!startup) {
    std::cerr << startup.error() << "\n";
    return 1;
  }

  zivo::BrowserHost host({.page_dir = options->page_dir.value_or(find_page_dir()),
                          .port = options->port,
                          .test_hooks = options->test_hooks});
  const zivo::Status listening = host.start();
  if (!listening) {
    std::cerr << kBuildFailed << ": " << listening.error() << "\n";
    return 1;
  }
  auto launcher = zivo::make_system_launcher();
  zivo::App app(host, *launcher, zivo::app_paths(startup.value().data_folder), std::move(startup.value().state));

  std::cout << "Zivo browser host: " << host.page_url() << std::endl;
  return host.run(app);
}
