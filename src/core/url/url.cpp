/*
 * Parses absolute URLs with the URL Standard's basic state machine and no base URL, then
 * serialises them back through Url::href. parse_url cleans the input first, and Parser then walks
 * it one byte per step. Parser gathers bytes in one shared buffer that each state flushes into the
 * scheme, user info, host, port, path segments, query or fragment. States move the position back
 * by one to have a byte read again by the next state. Hosts pass through parse_host, which chooses
 * IPv6, opaque, IPv4 or domain handling. A non-ASCII domain needs the caller's DomainToAscii.
 */
#include "core/url/url.h"

#include "core/common/ascii.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The input is handled as UTF-8 bytes. That matches the standard's code-point algorithm because
// every non-ASCII code point is either percent-encoded byte by byte (paths, queries, fragments,
// user info, opaque hosts) or handed whole to the IDNA mapping (domains), and invalid UTF-8 is
// first replaced by U+FFFD as a UTF-8 decoder would.

namespace zivo {
namespace {

// Returned by the readers past either end; no byte read as unsigned char can equal it.
constexpr int kEof = -1;

bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
bool is_ascii_hex_digit(int c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Assumes a hex digit checked by the caller; 'B' gives 11.
int hex_value(int c) {
  if (is_ascii_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}


// ASCII-only case-insensitive comparison, used for the "%2e" dot forms.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// ---- input clean-up ---------------------------------------------------------------------------

// Replaces each maximal invalid UTF-8 subpart with U+FFFD, as the Encoding Standard's decoder does.
std::string to_valid_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    std::size_t needed = 0;
    // Bounds for the next byte: E0 needs A0..BF and F0 needs 90..BF to exclude overlong forms, ED
    // needs 80..9F to exclude surrogates, and F4 needs 80..8F to stay at or below U+10FFFF.
    unsigned char lower = 0x80, upper = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      needed = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      needed = 2;
      if (b == 0xE0) lower = 0xA0;
      if (b == 0xED) upper = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      needed = 3;
      if (b == 0xF0) lower = 0x90;
      if (b == 0xF4) upper = 0x8F;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    std::size_t seen = 1;
    bool valid = true;
    while (seen <= needed) {
      if (i + seen >= in.size()) {
        valid = false;
        break;
      }
      const auto next = static_cast<unsigned char>(in[i + seen]);
      if (next < lower || next > upper) {
        valid = false;
        break;
      }
      // Only the first continuation byte has narrowed bounds.
      lower = 0x80;
      upper = 0xBF;
      ++seen;
    }
    if (valid) {
      out.append(in.substr(i, needed + 1));
      i += needed + 1;
    } else {
      // For "\xE2\x82A" the sequence breaks at 'A' with seen = 2, giving one U+FFFD before 'A' is
      // read afresh.
      out += "\xEF\xBF\xBD";
      i += seen;  // the offending byte is looked at again as the start of the next sequence
    }
  }
  return out;
}

std::string clean_input(std::string_view raw) {
  std::size_t begin = 0, end = raw.size();
  // Leading and trailing C0 controls and spaces go; tabs and newlines go from everywhere.
  while (begin < end && static_cast<unsigned char>(raw[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(raw[end - 1]) <= 0x20) --end;
  std::string out;
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    if (raw[i] != '\t' && raw[i] != '\n' && raw[i] != '\r') out += raw[i];
  }
  return to_valid_utf8(out);
}

// ---- percent-encoding -------------------------------------------------------------------------

enum class EncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

// Bytes outside 0x20..0x7E are in every set. Each later set adds characters to an earlier one:
// SpecialQuery and Path to Query, and Userinfo to Path.
bool in_encode_set(unsigned char b, EncodeSet set) {
  if (b < 0x20 || b > 0x7E) return true;
  switch (set) {
    case EncodeSet::C0Control:
      return false;
    case EncodeSet::Fragment:
      return b == ' ' || b == '"' || b == '<' || b == '>' || b == '`';
    case EncodeSet::Query:
      return b == ' ' || b == '"' || b == '#' || b == '<' || b == '>';
    case EncodeSet::SpecialQuery:
      return in_encode_set(b, EncodeSet::Query) || b == '\'';
    case EncodeSet::Path:
      return in_encode_set(b, EncodeSet::Query) || b == '?' || b == '^' || b == '`' || b == '{' ||
             b == '}';
    case EncodeSet::Userinfo:
      return in_encode_set(b, EncodeSet::Path) || b == '/' || b == ':' || b == ';' || b == '=' ||
             b == '@' || (b >= '[' && b <= ']') || b == '|';
  }
  return true;
}

// Upper-case hex: a space becomes "%20" and byte 0xC3 "%C3".
void append_encoded(std::string& out, unsigned char b, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (!in_encode_set(b, set)) {
    out += static_cast<char>(b);
    return;
  }
  out += '%';
  out += kHex[b >> 4];
  out += kHex[b & 0xF];
}

std::string encode_all(std::string_view text, EncodeSet set) {
  std::string out;
  for (char c : text) append_encoded(out, static_cast<unsigned char>(c), set);
  return out;
}

// A '%' not followed by two hex digits is copied as is, so "%zz" stays. Decoding is single-pass:
// "%2541" gives "%41".
std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && is_ascii_hex_digit(text[i + 1]) &&
        is_ascii_hex_digit(text[i + 2])) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// ---- schemes ----------------------------------------------------------------------------------

bool is_special(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp" || scheme == "file";
}

// Used to drop an explicit port equal to the default; file and the non-special schemes have none.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// ---- hosts ------------------------------------------------------------------------------------

bool is_forbidden_host_code_point(unsigned char c) {
  // The length is given so the leading NUL counts as one of the 17 characters.
  static constexpr std::string_view kForbidden{"\0\t\n\r #/:<>?@[\\]^|", 17};
  return kForbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

// Domains also refuse every C0 control, '%' and DEL, which opaque hosts allow or encode.
bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// Always yields at least one part: "a." gives {"a", ""} and "" gives {""}.
std::vector<std::string_view> split_on_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

using Ipv6 = std::array<std::uint16_t, 8>;

// Builds eight 16-bit pieces; compress remembers the piece index where "::" appeared. For "::1",
// compress is 1 and the 1 lands in piece 1, then moves to piece 7.
std::optional<Ipv6> parse_ipv6(std::string_view in) {
  Ipv6 address{};
  int piece_index = 0;
  std::optional<int> compress;
  std::size_t p = 0;
  auto c = [&]() -> int { return p < in.size() ? static_cast<unsigned char>(in[p]) : kEof; };
  if (c() == ':') {
    if (p + 1 >= in.size() || in[p + 1] != ':') return std::nullopt;
    p += 2;
    compress = ++piece_index;
  }
  while (c() != kEof) {
    if (piece_index == 8) return std::nullopt;
    if (c() == ':') {
      if (compress) return std::nullopt;
      ++p;
      compress = ++piece_index;
      continue;
    }
    int value = 0, length = 0;
    while (length < 4 && is_ascii_hex_digit(c())) {
      value = value * 0x10 + hex_value(c());
      ++p;
      ++length;
    }
    if (c() == '.') {
      if (length == 0) return std::nullopt;
      p -= static_cast<std::size_t>(length);
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (c() != kEof) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (c() == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (!is_ascii_digit(c())) return std::nullopt;
        while (is_ascii_digit(c())) {
          const int number = c() - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            return std::nullopt;  // no leading zeros
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    } else if (c() == ':') {
      ++p;
      if (c() == kEof) return std::nullopt;
    } else if (c() != kEof) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  // Moves the pieces written after "::" to the end, leaving zeros in the gap; without "::",
  // exactly eight pieces are required.
  if (compress) {
    int swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const Ipv6& address) {
  // The first longest run of two or more zero pieces is the one written as "::".
  std::optional<int> compress;
  // Starting at 1 means a single zero piece is never compressed.
  int longest = 1;
  for (int i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > longest) {
      longest = j - i;
      compress = i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (compress == i) {
      // At index 0 both colons are written; elsewhere the previous piece already wrote one.
      // [0x2001, 0xdb8, 0, 0, 0, 0, 0, 1] gives "2001:db8::1".
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    std::string piece;
    // Hex without leading zeros: 0x0db8 gives "db8", 0 gives "0".
    for (unsigned v = address[i];; v >>= 4) {
      piece.insert(piece.begin(), kHex[v & 0xF]);
      if (v < 0x10) break;
    }
    out += piece;
    if (i != 7) out += ':';
  }
  return out;
}

// Numbers are capped well above 2^32 so that overlong input cannot overflow; anything that large
// fails the range checks anyway.
constexpr std::uint64_t kIpv4NumberCap = std::uint64_t{1} << 40;

// "0x" or "0X" selects hex and a leading 0 octal: "0x7f" is 127, "010" is 8 and "08" fails. A bare
// "0x" reads as 0.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view in) {
  if (in.empty()) return std::nullopt;
  int radix = 10;
  if (in.size() >= 2 && in[0] == '0' && (in[1] == 'x' || in[1] == 'X')) {
    in.remove_prefix(2);
    radix = 16;
  } else if (in.size() >= 2 && in[0] == '0') {
    in.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char ch : in) {
    int digit;
    if (radix == 16 && is_ascii_hex_digit(ch)) {
      digit = hex_value(ch);
    } else if (is_ascii_digit(ch) && ch - '0' < radix) {
      digit = ch - '0';
    } else {
      return std::nullopt;
    }
    // Once the cap is passed the value stops growing, stays above 2^32 and fails the range checks.
    if (value < kIpv4NumberCap) value = value * static_cast<std::uint64_t>(radix) + digit;
  }
  return value;
}

// One trailing empty label from a final dot is ignored. "example.1" and "1.2.3.4." count as
// numeric, while "." does not.
bool ends_in_a_number(std::string_view domain) {
  std::vector<std::string_view> parts = split_on_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty()) {
    bool all_digits = true;
    for (char ch : last) all_digits = all_digits && is_ascii_digit(ch);
    if (all_digits) return true;
  }
  return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view in) {
  std::vector<std::string_view> parts = split_on_dots(in);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    const auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // With n numbers, the last must be below 2^(8 * (5 - n)): below 2^32 alone, below 256 when there
  // are four.
  if (numbers.back() >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) return std::nullopt;
  std::uint64_t ipv4 = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(ipv4);
}

std::string serialize_ipv4(std::uint32_t address) {
  return std::to_string(address >> 24) + '.' + std::to_string((address >> 16) & 0xFF) + '.' +
         std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF);
}

// RFC 3492 decoding; only its success matters here.
std::optional<std::u32string> punycode_decode(std::string_view in) {
  // The RFC 3492 parameters; kMax keeps each sum within 31 bits.
  constexpr std::uint32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700;
  constexpr std::uint32_t kMax = 0x7FFFFFFF;
  auto adapt = [&](std::uint32_t delta, std::uint32_t points, bool first) {
    delta = first ? delta / kDamp : delta / 2;
    delta += delta / points;
    std::uint32_t k = 0;
    while (delta > ((kBase - kTMin) * kTMax) / 2) {
      delta /= kBase - kTMin;
      k += kBase;
    }
    return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
  };
  std::u32string output;
  std::size_t pos = 0;
  if (const std::size_t delimiter = in.rfind('-'); delimiter != std::string_view::npos) {
    for (std::size_t i = 0; i < delimiter; ++i) output += static_cast<char32_t>(in[i]);
    // Code points before the last '-' are basic and copied; decoding starts after it, or at the
    // start when the '-' is first.
    pos = delimiter > 0 ? delimiter + 1 : 0;
  }
  std::uint32_t n = 128, i = 0, bias = 72;
  while (pos < in.size()) {
    const std::uint32_t old_i = i;
    std::uint32_t w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (pos >= in.size()) return std::nullopt;
      const char ch = in[pos++];
      std::uint32_t digit;
      if (ch >= 'a' && ch <= 'z') {
        digit = static_cast<std::uint32_t>(ch - 'a');
      } else if (ch >= 'A' && ch <= 'Z') {
        digit = static_cast<std::uint32_t>(ch - 'A');
      } else if (is_ascii_digit(ch)) {
        digit = static_cast<std::uint32_t>(ch - '0') + 26;
      } else {
        return std::nullopt;
      }
      // Overflow guards: both the running index and the weight must stay within kMax.
      if (digit > (kMax - i) / w) return std::nullopt;
      i += digit * w;
      const std::uint32_t t = k <= bias ? kTMin : (k >= bias + kTMax ? kTMax : k - bias);
      if (digit < t) break;
      if (w > kMax / (kBase - t)) return std::nullopt;
      w *= kBase - t;
    }
    const auto points = static_cast<std::uint32_t>(output.size() + 1);
    bias = adapt(i - old_i, points, old_i == 0);
    if (i / points > kMax - n) return std::nullopt;
    n += i / points;
    i %= points;
    // Anything beyond U+10FFFF or in the surrogate range fails decoding.
    if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
    output.insert(output.begin() + i, static_cast<char32_t>(n));
    ++i;
  }
  return output;
}

// U+FDD0..U+FDEF and every code point whose low 16 bits are FFFE or FFFF.
bool is_noncharacter(char32_t cp) { return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE; }

// What no label may hide behind Punycode: a browser would show or resolve something else.
bool is_refused_in_label(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || is_noncharacter(cp) || cp == 0xFFFD;
}

// Domain to ASCII. A non-ASCII domain needs the UTS #46 mapping and validity tables, which come from
// the platform through `to_ascii`; without it such hosts are refused rather than guessed at. An
// ASCII domain is only lower-cased, as the mapping would. Every "xn--" label, typed or mapped, is
// decoded and must yield a non-ASCII label that does not itself start with "xn--" and holds no code
// point is_refused_in_label names.
std::optional<std::string> domain_to_ascii(std::string_view domain, const DomainToAscii& to_ascii) {
  bool ascii = true;
  for (char ch : domain) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  std::string result;
  if (ascii) {
    result = ascii_lowered(domain);
  } else {
    if (!to_ascii) return std::nullopt;
    auto mapped = to_ascii(domain);
    if (!mapped) return std::nullopt;
    for (char ch : *mapped) {
      if (static_cast<unsigned char>(ch) >= 0x80) return std::nullopt;
    }
    result = ascii_lowered(*mapped);
  }
  for (std::string_view label : split_on_dots(result)) {
    // The check runs after lower-casing, so a typed "XN--" label is decoded too.
    if (label.substr(0, 4) != "xn--") continue;
    const auto decoded = punycode_decode(label.substr(4));
    if (!decoded || decoded->empty()) return std::nullopt;
    bool any_non_ascii = false;
    for (char32_t cp : *decoded) {
      if (is_refused_in_label(cp)) return std::nullopt;
      any_non_ascii = any_non_ascii || cp >= 0x80;
    }
    // A label that decodes to ASCII alone is refused, since its plain form is the only valid
    // spelling.
    if (!any_non_ascii) return std::nullopt;
    if (decoded->size() >= 4 && decoded->substr(0, 4) == U"xn--") return std::nullopt;
  }
  // Empty results and forbidden characters are checked after mapping, so mapping cannot smuggle
  // them in.
  if (result.empty()) return std::nullopt;
  for (char ch : result) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(ch))) return std::nullopt;
  }
  return result;
}

// Used for non-special schemes: forbidden characters refuse the host, and other bytes outside
// printable ASCII are percent-encoded.
std::optional<std::string> parse_opaque_host(std::string_view in) {
  for (char ch : in) {
    if (is_forbidden_host_code_point(static_cast<unsigned char>(ch))) return std::nullopt;
  }
  return encode_all(in, EncodeSet::C0Control);
}

// Returns the serialised host.
std::optional<std::string> parse_host(std::string_view in, bool is_opaque, const DomainToAscii& to_ascii) {
  if (!in.empty() && in.front() == '[') {
    if (in.size() < 2 || in.back() != ']') return std::nullopt;
    const auto address = parse_ipv6(in.substr(1, in.size() - 2));
    if (!address) return std::nullopt;
    return "[" + serialize_ipv6(*address) + "]";
  }
  if (is_opaque) return parse_opaque_host(in);
  // Percent-decoding comes first, so "%41" becomes "a" after lower-casing.
  const auto ascii = domain_to_ascii(percent_decode(in), to_ascii);
  if (!ascii) return std::nullopt;
  if (ends_in_a_number(*ascii)) {
    const auto address = parse_ipv4(*ascii);
    if (!address) return std::nullopt;
    return serialize_ipv4(*address);
  }
  return ascii;
}

// ---- paths ------------------------------------------------------------------------------------

bool is_windows_drive_letter(std::string_view s) {
  // Accepts "C:" and also "c|".
  return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) &&
         (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}

// Dot segments are also recognised in percent-encoded form, in either case.
bool is_single_dot(std::string_view s) { return s == "." || iequals(s, "%2e"); }

bool is_double_dot(std::string_view s) {
  return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
}

// ---- the parser -------------------------------------------------------------------------------

enum class State {
  SchemeStart,
  Scheme,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  PathOrAuthority,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

// Turns one cleaned input into one Url; run is meant to be called once.
class Parser {
 public:
  Parser(std::string input, const DomainToAscii& to_ascii)
      : in_(std::move(input)), n_(static_cast<std::ptrdiff_t>(in_.size())), to_ascii_(to_ascii) {}

  // The loop also steps at p_ == n_, where c() is kEof, so the last state can flush its buffer. A
  // state that lowers p_ gets that byte again after ++p_.
  std::optional<Url> run() {
    for (p_ = 0;; ++p_) {
      if (!step()) return std::nullopt;
      if (p_ >= n_) break;
    }
    // Each segment gets a leading '/': segments {"a", ""} give "/a/".
    if (!opaque_path_) {
      url_.path.clear();
      for (const std::string& segment : segments_) {
        url_.path += '/';
        url_.path += segment;
      }
    }
    return std::move(url_);
  }

 private:
  // Also yields kEof below zero, so a state stepping back from position 0 reads harmlessly.
  int at(std::ptrdiff_t i) const {
    return i >= 0 && i < n_ ? static_cast<unsigned char>(in_[static_cast<std::size_t>(i)]) : kEof;
  }
  int c() const { return at(p_); }
  // The code point after c, which the standard calls the start of "remaining".
  int next() const { return at(p_ + 1); }
  // Backslash separates only in special schemes.
  bool is_separator(int ch) const {
    return ch == kEof || ch == '/' || ch == '?' || ch == '#' || (special_ && ch == '\\');
  }

  void shorten_path() {
    if (url_.scheme == "file" && segments_.size() == 1 &&
        is_normalized_windows_drive_letter(segments_[0])) {
      return;
    }
    if (!segments_.empty()) segments_.pop_back();
  }

  // Runs one step of the state machine; false means the input is not a URL.
  bool step() {
    const int ch = c();
    switch (state_) {
      case State::SchemeStart:
        // No scheme, and there is no base URL to resolve a relative reference against.
        if (!is_ascii_alpha(ch)) return false;
        buffer_ += ascii_lower(static_cast<char>(ch));
        state_ = State::Scheme;
        return true;

      // A non-special scheme with "/" next goes to PathOrAuthority past that slash; any other byte
      // starts an opaque path, as in "mailto:x".
      case State::Scheme:
        if (is_ascii_alpha(ch) || is_ascii_digit(ch) || ch == '+' || ch == '-' || ch == '.') {
          buffer_ += ascii_lower(static_cast<char>(ch));
          return true;
        }
        if (ch != ':') return false;
        url_.scheme = std::move(buffer_);
        buffer_.clear();
        special_ = is_special(url_.scheme);
        if (url_.scheme == "file") {
          state_ = State::File;
        } else if (special_) {
          state_ = State::SpecialAuthoritySlashes;
        } else if (next() == '/') {
          state_ = State::PathOrAuthority;
          ++p_;
        } else {
          opaque_path_ = true;
          url_.path.clear();
          state_ = State::OpaquePath;
        }
        return true;

      // Both branches continue to the slash-skipping state; stepping back when "//" is absent lets
      // "http:example.com" still find its host.
      case State::SpecialAuthoritySlashes:
        if (ch == '/' && next() == '/') {
          state_ = State::SpecialAuthorityIgnoreSlashes;
          ++p_;
        } else {
          state_ = State::SpecialAuthorityIgnoreSlashes;
          --p_;
        }
        return true;

      // Skips any number of slashes and backslashes before the authority.
      case State::SpecialAuthorityIgnoreSlashes:
        if (ch != '/' && ch != '\\') {
          state_ = State::Authority;
          --p_;
        }
        return true;

      case State::PathOrAuthority:
        if (ch == '/') {
          state_ = State::Authority;
        } else {
          state_ = State::Path;
          --p_;
        }
        return true;

      // Bytes gather until '@' or a separator. A second '@' means the earlier one belonged to the
      // user info, so "%40" is prefixed: "a@b@c" gives username "a%40b" and host "c".
      case State::Authority:
        if (ch == '@') {
          if (at_sign_seen_) buffer_.insert(0, "%40");
          at_sign_seen_ = true;
          for (char b : buffer_) {
            // Only the first ':' splits username from password; later ones are encoded into the
            // password.
            if (b == ':' && !password_token_seen_) {
              password_token_seen_ = true;
              continue;
            }
            append_encoded(password_token_seen_ ? url_.password : url_.username,
                           static_cast<unsigned char>(b), EncodeSet::Userinfo);
          }
          buffer_.clear();
        } else if (is_separator(ch)) {
          if (at_sign_seen_ && buffer_.empty()) return false;  // user info without a host
          p_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
          buffer_.clear();
          state_ = State::Host;
        } else {
          buffer_ += static_cast<char>(ch);
        }
        return true;

      case State::Host:
        // A ':' inside brackets belongs to an IPv6 address; an empty host before a port is
        // refused.
        if (ch == ':' && !inside_brackets_) {
          if (buffer_.empty()) return false;
          auto host = parse_host(buffer_, !special_, to_ascii_);
          if (!host) return false;
          url_.host = std::move(*host);
          url_.has_host = true;
          buffer_.clear();
          state_ = State::Port;
        } else if (is_separator(ch)) {
          --p_;
          // Special schemes need a non-empty host; a non-special one may have an empty host.
          if (special_ && buffer_.empty()) return false;
          auto host = parse_host(buffer_, !special_, to_ascii_);
          if (!host) return false;
          url_.host = std::move(*host);
          url_.has_host = true;
          buffer_.clear();
          state_ = State::PathStart;
        } else {
          if (ch == '[') inside_brackets_ = true;
          if (ch == ']') inside_brackets_ = false;
          buffer_ += static_cast<char>(ch);
        }
        return true;

      case State::Port:
        if (is_ascii_digit(ch)) {
          buffer_ += static_cast<char>(ch);
          return true;
        }
        if (!is_separator(ch)) return false;
        if (!buffer_.empty()) {
          std::uint32_t port = 0;
          for (char d : buffer_) {
            port = port * 10 + static_cast<std::uint32_t>(d - '0');
            if (port > 65535) return false;
          }
          if (default_port(url_.scheme) == port) {
            url_.port.reset();
          } else {
            url_.port = static_cast<std::uint16_t>(port);
          }
          buffer_.clear();
        }
        state_ = State::PathStart;
        --p_;
        return true;

      // File URLs always have a host, empty unless FileHost finds one.
      case State::File:
        url_.host.clear();
        url_.has_host = true;
        if (ch == '/' || ch == '\\') {
          state_ = State::FileSlash;
        } else {
          state_ = State::Path;
          --p_;
        }
        return true;

      case State::FileSlash:
        if (ch == '/' || ch == '\\') {
          state_ = State::FileHost;
        } else {
          state_ = State::Path;
          --p_;
        }
        return true;

      case State::FileHost:
        if (ch == kEof || ch == '/' || ch == '\\' || ch == '?' || ch == '#') {
          --p_;
          if (is_windows_drive_letter(buffer_)) {
            // "file://C:/x" is a path, not a host; the buffer is carried into the path state.
            state_ = State::Path;
          } else if (buffer_.empty()) {
            url_.host.clear();
            state_ = State::PathStart;
          } else {
            auto host = parse_host(buffer_, false, to_ascii_);
            if (!host) return false;
            url_.host = *host == "localhost" ? std::string() : std::move(*host);
            buffer_.clear();
            state_ = State::PathStart;
          }
        } else {
          buffer_ += static_cast<char>(ch);
        }
        return true;

      // Special schemes consume one leading slash or backslash here; for others, end of input adds
      // no segment.
      case State::PathStart:
        if (special_) {
          state_ = State::Path;
          if (ch != '/' && ch != '\\') --p_;
        } else if (ch == '?') {
          url_.query.emplace();
          state_ = State::Query;
        } else if (ch == '#') {
          url_.fragment.emplace();
          state_ = State::Fragment;
        } else if (ch != kEof) {
          state_ = State::Path;
          if (ch != '/') --p_;
        }
        return true;

      // At a separator the buffer ends a segment: ".." removes the previous one and "." is
      // dropped. When a dot segment ends the path, an empty segment keeps the trailing slash:
      // "/a/b/../c" gives "/a/c" and "/a/." gives "/a/".
      case State::Path:
        if (ch == kEof || ch == '/' || (special_ && ch == '\\') || ch == '?' || ch == '#') {
          const bool slash = ch == '/' || (special_ && ch == '\\');
          if (is_double_dot(buffer_)) {
            shorten_path();
            if (!slash) segments_.emplace_back();
          } else if (is_single_dot(buffer_)) {
            if (!slash) segments_.emplace_back();
          } else {
            // The first segment of a file URL has "C|" normalised to "C:".
            if (url_.scheme == "file" && segments_.empty() && is_windows_drive_letter(buffer_)) {
              buffer_[1] = ':';
            }
            segments_.push_back(std::move(buffer_));
          }
          buffer_.clear();
          if (ch == '?') {
            url_.query.emplace();
            state_ = State::Query;
          } else if (ch == '#') {
            url_.fragment.emplace();
            state_ = State::Fragment;
          }
        } else {
          append_encoded(buffer_, static_cast<unsigned char>(ch), EncodeSet::Path);
        }
        return true;

      case State::OpaquePath:
        if (ch == '?') {
          url_.query.emplace();
          state_ = State::Query;
        } else if (ch == '#') {
          url_.fragment.emplace();
          state_ = State::Fragment;
        } else if (ch == ' ') {
          // A space just before the query or fragment would be lost to trimming on a later parse.
          url_.path += (next() == '?' || next() == '#') ? "%20" : " ";
        } else if (ch != kEof) {
          // Opaque paths keep every printable byte as typed; only bytes outside 0x20..0x7E are
          // encoded.
          append_encoded(url_.path, static_cast<unsigned char>(ch), EncodeSet::C0Control);
        }
        return true;

      // The query is encoded in one pass at '#' or end of input; special schemes also encode '\''.
      case State::Query:
        if (ch == '#' || ch == kEof) {
          *url_.query += encode_all(buffer_, special_ ? EncodeSet::SpecialQuery : EncodeSet::Query);
          buffer_.clear();
          if (ch == '#') {
            url_.fragment.emplace();
            state_ = State::Fragment;
          }
        } else {
          buffer_ += static_cast<char>(ch);
        }
        return true;

      case State::Fragment:
        if (ch != kEof)
          append_encoded(*url_.fragment, static_cast<unsigned char>(ch), EncodeSet::Fragment);
        return true;
    }
    return false;
  }

  // in_ owns the cleaned input. to_ascii_ refers to the caller's function, which must outlive the
  // Parser.
  const std::string in_;
  const std::ptrdiff_t n_;
  const DomainToAscii& to_ascii_;
  std::ptrdiff_t p_ = 0;
  State state_ = State::SchemeStart;
  // Shared by every state; each state clears it when it flushes.
  std::string buffer_;
  // at_sign_seen_ and password_token_seen_ steer user-info splitting; inside_brackets_ stops ':'
  // ending an IPv6 host.
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
  bool special_ = false;
  bool opaque_path_ = false;
  // The path while it is not opaque; run joins the segments into url_.path.
  std::vector<std::string> segments_;
  Url url_;
};

}  // namespace

std::string Url::href() const {
  std::string out = scheme + ':';
  if (has_host) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ':' + password;
      out += '@';
    }
    out += host;
    if (port) out += ':' + std::to_string(*port);
  } else if (path.size() > 1 && path[0] == '/' && path[1] == '/') {
    // Without the "/." a path starting with an empty segment would read back as a host.
    out += "/.";
  }
  out += path;
  if (query) out += '?' + *query;
  if (fragment) out += '#' + *fragment;
  return out;
}

// Cleaning happens before any state runs, so leading or trailing spaces, tabs and newlines never
// reach the parser.
std::optional<Url> parse_url(std::string_view input, const DomainToAscii& to_ascii) {
  return Parser(clean_input(input), to_ascii).run();
}

// Decodes without any UTF-8 check; decoded bytes are returned as they come.
std::string percent_decoded(std::string_view text) { return percent_decode(text); }

}  // namespace zivo
