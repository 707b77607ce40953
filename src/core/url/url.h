#pragma once
// Absolute URLs parsed and normalised the way browsers do it (the WHATWG URL Standard's basic URL
// parser, without a base URL), so that what Zivo checks is what the browser will open.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zivo {

struct Url {
  std::string scheme;    // lower case, without the ':'
  std::string username;  // percent-encoded
  std::string password;  // percent-encoded
  // Serialised host: a lower-case domain, dotted IPv4, "[v6]" in compressed form, an opaque host of
  // a non-special scheme, or empty ("file:///x").
  std::string host;
  // False when the URL has no authority at all ("mailto:a@b.c", "foo:/x"); an empty host is still a
  // host. Needed to tell "foo:///x" from "foo:/x".
  bool has_host = false;
  std::optional<std::uint16_t> port;  // absent when missing or equal to the scheme's default
  // Serialised path: "/a/b" (never empty for http, https, ws, wss, ftp and file), or the opaque
  // path of a URL such as "mailto:a@b.c" ("a@b.c").
  std::string path;
  std::optional<std::string> query;     // without the '?'
  std::optional<std::string> fragment;  // without the '#'

  std::string href() const;
};

// UTS #46 ToASCII of a whole domain as the URL Standard runs it (non-transitional, without the
// STD3 rules): UTF-8 in, the ASCII domain out, nothing when the domain is not valid. Its tables
// come from the platform (ports/idna.h); core only takes the function.
using DomainToAscii = std::function<std::optional<std::string>(std::string_view domain)>;

// Parses an absolute URL; nullopt when the input is not one (relative references, bad hosts or
// ports, ...). A domain with non-ASCII characters goes through `to_ascii`, and without one it is
// refused. Every "xn--" label must decode to a label free of control characters, noncharacters and
// U+FFFD.
std::optional<Url> parse_url(std::string_view input, const DomainToAscii& to_ascii = {});

// The bytes behind "%XX" escapes; everything else, a malformed escape too, stays as it is.
std::string percent_decoded(std::string_view text);

}  // namespace zivo
