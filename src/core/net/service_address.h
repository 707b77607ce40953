#pragma once
// Where Zivo's web services live: a base address (scheme, host and port) with a built-in default
// and an environment override, to which each feature appends its own path and query. Also the host
// rules every address check shares: hosts are compared after parsing, never as text prefixes.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/result.h"
#include "core/url/url.h"

namespace zivo {

struct ServiceEndpoint {
  std::string_view variable;       // environment override, e.g. "ZIVO_FORECAST_URL"
  std::string_view default_base;   // e.g. "https://api.open-meteo.com"
};

inline constexpr ServiceEndpoint kGeocodingService{"ZIVO_GEOCODING_URL", "https://geocoding-api.open-meteo.com"};
inline constexpr ServiceEndpoint kForecastService{"ZIVO_FORECAST_URL", "https://api.open-meteo.com"};

// The base address to use: the default when the override is absent or blank, else the override
// when it is an https address, or an http one on this machine (localhost, 127.0.0.1), with nothing
// but scheme, host and port. A bad override is refused with a text naming the variable, so a
// mistyped test set-up never silently reaches the real service.
Result<std::string> service_base(const ServiceEndpoint& service, const std::optional<std::string>& override_value);

// base + path + "?" + the pairs in order, each value percent-encoded (letters, digits and "-._~,"
// stay as they are).
std::string service_url(std::string_view base, std::string_view path,
                        const std::vector<std::pair<std::string_view, std::string>>& query);

std::string percent_encode_query_value(std::string_view value);

// One path segment: everything but ASCII letters, digits and "-_~" percent-encoded, so a name can
// neither add segments nor be a dot segment.
std::string percent_encode_path_segment(std::string_view segment);

// The host without one trailing dot: "localhost." and "localhost" name the same machine.
std::string_view host_without_trailing_dot(std::string_view host);

// localhost or 127.0.0.1 (after parsing, so "0x7f.1" counts and "localhost.example.org" does not).
bool is_loopback_host(std::string_view host);

// `host` is `domain` or one of its sub-domains (trailing dots ignored on both).
bool host_within(std::string_view host, std::string_view domain);

// The last segment of the parsed path, percent-decoded ("" for "/").
std::string url_file_name(const Url& url);

}  // namespace zivo
