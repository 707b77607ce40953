/*
 * Builds the content security policy string from fixed sources plus each host's origins, and forms
 * the local origin of a custom scheme.
 */
#include "core/shell/shell_config.h"

namespace zivo {
namespace {

std::string join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (auto part : parts) {
    // Skipping empty parts keeps an empty ipc or asset origin from leaving extra spaces, so an
    // empty ipc makes default-src just 'self'.
    if (part.empty()) continue;
    if (!out.empty()) out += ' ';
    out += part;
  }
  return out;
}

}  // namespace

std::string content_security_policy(const PageOrigins& o) {
  std::string policy;
  auto directive = [&](std::string_view name, std::string sources) {
    policy += std::string(name) + " " + sources + "; ";
  };
  directive("default-src", join({"'self'", o.ipc}));
  directive("script-src", "'self'");
  directive("style-src", "'self' 'unsafe-inline'");
  directive("img-src", join({"'self'", "data:", "blob:", o.asset, o.media}));
  directive("media-src", join({"'self'", "blob:", o.asset, o.media}));
  directive("font-src", "'self' data:");
  directive("connect-src", join({"'self'", o.ipc, o.media}));
  directive("object-src", "'none'");
  directive("base-uri", "'self'");
  directive("form-action", "'self'");
  directive("frame-ancestors", "'none'");
  // Drops the trailing semicolon and space that the last directive leaves.
  policy.pop_back();
  policy.pop_back();
  return policy;
}

std::string local_scheme_origin(std::string_view scheme, bool secure) {
  return std::string(secure ? "https://" : "http://") + std::string(scheme) + ".localhost";
}

}  // namespace zivo
