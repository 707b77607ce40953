/*
 * Works out the base address of each web service and builds request addresses on top of it.
 * service_base validates an optional override and rebuilds it from only its scheme, host and port.
 * service_url then appends a path and percent-encoded query pairs to that base. The host helpers
 * compare already parsed hosts, ignoring one trailing dot.
 */
#include "core/net/service_address.h"

#include "core/common/ascii.h"

#include "core/common/unicode_text.h"

namespace zivo {
namespace {

constexpr std::string_view kBadOverride =
    " must be an https address (or http on localhost/127.0.0.1) with only a scheme, host and port";

// These are the unreserved URL characters plus ",", which query values may keep.
bool is_unencoded(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == ',';
}

}  // namespace

Result<std::string> service_base(const ServiceEndpoint& service, const std::optional<std::string>& override_value) {
  // An absent override, or one that is only whitespace, falls back to the built-in default.
  if (!override_value) return std::string(service.default_base);
  const std::string_view text = trim_white_space(*override_value);
  if (text.empty()) return std::string(service.default_base);
  const std::string refused = std::string(service.variable) + std::string(kBadOverride);
  const std::optional<Url> url = parse_url(text);
  // Any user name, password, query or fragment, or any path other than exactly "/", refuses the
  // override.
  if (!url || url->host.empty() || !url->username.empty() || !url->password.empty() || url->query ||
      url->fragment || url->path != "/")
    return fail(refused);
  if (url->scheme != "https" && !(url->scheme == "http" && is_loopback_host(url->host))) return fail(refused);
  // The base is rebuilt without the "/" path, because service_url appends each path directly after
  // it.
  std::string base = url->scheme + "://" + url->host;
  if (url->port) base += ":" + std::to_string(*url->port);
  return base;
}

namespace {

template <class Keep>
std::string percent_encode(std::string_view value, Keep keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (keep(c)) {
      out += ch;
    } else {
      out += '%';
      // The high nibble is written before the low one, in upper case, so a space becomes "%20".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string percent_encode_query_value(std::string_view value) { return percent_encode(value, is_unencoded); }

std::string percent_encode_path_segment(std::string_view segment) {
  return percent_encode(segment, [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '~';
  });
}

std::string service_url(std::string_view base, std::string_view path,
                        const std::vector<std::pair<std::string_view, std::string>>& query) {
  std::string url(base);
  url += path;
  char separator = '?';
  for (const auto& [key, value] : query) {
    url += separator;
    // Keys are appended as given; only values are encoded. An empty query leaves just base + path.
    url += key;
    url += '=';
    url += percent_encode_query_value(value);
    separator = '&';
  }
  return url;
}

std::string_view host_without_trailing_dot(std::string_view host) {
  // Only one dot is removed, and a host of just "." is kept as it is.
  if (host.size() > 1 && host.back() == '.') host.remove_suffix(1);
  return host;
}

bool is_loopback_host(std::string_view host) {
  host = host_without_trailing_dot(host);
  return host == "localhost" || host == "127.0.0.1";
}

bool host_within(std::string_view host, std::string_view domain) {
  host = host_without_trailing_dot(host);
  domain = host_without_trailing_dot(domain);
  // An empty domain matches nothing, not every host.
  if (domain.empty()) return false;
  if (host == domain) return true;
  // The character before the suffix must be a dot, so "badexample.org" is not within
  // "example.org", while "api.example.org" is.
  return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

std::string url_file_name(const Url& url) {
  const std::string_view path = url.path;
  const auto slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::string out;
  for (std::size_t i = 0; i < last.size(); ++i) {
    // An escape that is not two hex digits, such as a trailing "%2", is copied literally. A path
    // ending in "/" gives "".
    if (last[i] == '%' && i + 2 < last.size()) {
      const int hi = ascii_hex_value(last[i + 1]), lo = ascii_hex_value(last[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += last[i];
  }
  return out;
}

}  // namespace zivo
