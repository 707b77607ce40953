#pragma once
// Fixed facts of the shell: product name, version, the web-view browser arguments and the content
// security policy of every page.
#include <string>
#include <string_view>

namespace zivo {

inline constexpr std::string_view kProductName = "Zivo";
inline constexpr std::string_view kAppVersion = "1.0.28";
inline constexpr std::string_view kAppIdentifier = "com.zivo.notch";

// The running program's version: kAppVersion, from its own object file (app_version.cpp) so that a
// test build of a "newer" program can link another one in its place.
std::string_view app_version();

inline constexpr std::string_view kBrowserArgumentsVariable = "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS";

// One renderer, one raster thread, no GPU video decode or shader cache, no background traffic of the
// engine, and a 28 MB script heap.
inline constexpr std::string_view kBrowserArguments =
    "--autoplay-policy=no-user-gesture-required "
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection,Translate,BackForwardCache "
    "--renderer-process-limit=1 --process-per-site --num-raster-threads=1 "
    "--gpu-rasterization-msaa-sample-count=0 --disable-accelerated-video-decode "
    "--disable-gpu-shader-disk-cache --disable-background-networking --disable-component-update "
    "--disable-domain-reliability --disable-sync --metrics-recording-only --no-first-run "
    "--disable-extensions --disable-plugins --js-flags=--max-old-space-size=28";


// Origins a page may use besides its own, as each host names them.
struct PageOrigins {
  std::string ipc;    // the host's IPC scheme origin(s), space separated; may be empty
  std::string asset;  // the asset scheme origin(s), space separated; may be empty
  std::string media;  // the origin of the zivo-media scheme
};

// The content security policy of every page.
std::string content_security_policy(const PageOrigins& origins);

// Windows-style local origin of a custom scheme: "<scheme>.localhost".
std::string local_scheme_origin(std::string_view scheme, bool secure = false);

}  // namespace zivo
