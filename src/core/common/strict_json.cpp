/*
 * Parses JSON text by recursive descent and refuses duplicate keys, trailing commas, raw control
 * characters in strings, malformed UTF-8, lone surrogate escapes and numbers out of range. Parser
 * keeps a single position that every step advances. Any failure throws ParseError from fail_at
 * with a line and column, and parse_json_strict turns that into a Result failure. Object members
 * are appended in text order, and container depth is counted so nesting stops at kMaxJsonDepth.
 */
#include "core/common/strict_json.h"

#include "core/common/unicode_text.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>

namespace zivo {
namespace {

constexpr std::string_view kEndOfInput = "unexpected end of input";
constexpr std::string_view kExpectedValue = "expected a value";
constexpr std::string_view kTrailingCharacters = "trailing characters";
constexpr std::string_view kTrailingComma = "trailing comma";
constexpr std::string_view kDuplicateKey = "duplicate key ";
constexpr std::string_view kExpectedKey = "expected a string key";
constexpr std::string_view kExpectedColon = "expected `:`";
constexpr std::string_view kExpectedCommaOrBracket = "expected `,` or `]`";
constexpr std::string_view kExpectedCommaOrBrace = "expected `,` or `}`";
constexpr std::string_view kControlCharacter = "control character in string";
constexpr std::string_view kInvalidEscape = "invalid escape";
constexpr std::string_view kInvalidUnicodeEscape = "invalid \\u escape";
constexpr std::string_view kLoneSurrogate = "lone surrogate in \\u escape";
constexpr std::string_view kInvalidUtf8 = "invalid UTF-8";
constexpr std::string_view kInvalidNumber = "invalid number";
constexpr std::string_view kNumberOutOfRange = "number out of range";
constexpr std::string_view kTooDeep = "nesting deeper than 128 levels";

// Keys quoted in an error are cut short so one long key cannot flood the message.
constexpr std::size_t kMaxKeyShown = 40;

// Thrown by fail_at and caught only in parse_json_strict, so a failure unwinds the whole recursion
// at once.
struct ParseError {
  std::string text;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the well-formed UTF-8 sequence starting at `i` (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 when the bytes there are not one.
std::size_t utf8_sequence_length(std::string_view s, std::size_t i) {
  // The caller must keep i below s.size(), because s[i] is read without a check.
  const auto lead = static_cast<unsigned char>(s[i]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t code = 0;
  // Lead bytes C0 and C1 could only start overlong two-byte forms, and F5 to FF only values above
  // U+10FFFF, so they fall to the else branch along with bare continuation bytes 80 to BF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused rather than read past the end.
  if (s.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (next & 0x3Fu);
  }
  // E0 80 80 decodes to 0 and is overlong, and ED A0 80 decodes to D800, a surrogate; both give 0.
  if (length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) return 0;
  if (length == 4 && (code < 0x10000 || code > 0x10FFFF)) return 0;
  return length;
}

// Keys reach here from parse_string, already valid UTF-8, so each step advances at least one byte.
// Control characters from escapes print as "?", and a key longer than 40 characters ends in "...".
std::string shown_key(const std::string& key) {
  std::string shown;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < key.size();) {
    if (characters == kMaxKeyShown) return "`" + shown + "...`";
    const std::size_t length = utf8_sequence_length(key, i);
    const auto c = static_cast<unsigned char>(key[i]);
    shown += c < 0x20 ? std::string("?") : key.substr(i, length);
    i += length;
    ++characters;
  }
  return "`" + shown + "`";
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  Json parse_document() {
    skip_white_space();
    Json value = parse_value(0);
    skip_white_space();
    if (pos_ != text_.size()) fail_at(pos_, kTrailingCharacters);
    return value;
  }

 private:
  [[noreturn]] void fail_at(std::size_t offset, std::string_view message) const {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else if ((static_cast<unsigned char>(text_[i]) & 0xC0u) != 0x80u) {
        ++column;
      }
    }
    throw ParseError{std::string(message) + " at line " + std::to_string(line) + " column " +
                     std::to_string(column)};
  }

  bool at_end() const { return pos_ >= text_.size(); }
  // Reads without a bound; callers check at_end first.
  char peek() const { return text_[pos_]; }

  void skip_white_space() {
    while (!at_end()) {
      const char c = peek();
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++pos_;
    }
  }

  // Only containers raise the depth: the top-level object or array is depth 1, and scalars add
  // nothing.
  Json parse_value(int depth) {
    if (at_end()) fail_at(pos_, kEndOfInput);
    switch (peek()) {
      case '{':
        return parse_object(depth + 1);
      case '[':
        return parse_array(depth + 1);
      case '"':
        return Json(parse_string());
      case 't':
        parse_literal("true");
        return Json(true);
      case 'f':
        parse_literal("false");
        return Json(false);
      case 'n':
        parse_literal("null");
        return Json(nullptr);
      default:
        if (peek() == '-' || is_digit(peek())) return parse_number();
        // fail_at never returns, so control cannot fall out of the switch.
        fail_at(pos_, kExpectedValue);
    }
  }

  void parse_literal(std::string_view word) {
    for (std::size_t k = 0; k < word.size(); ++k) {
      // "tru" at the end reports end of input at the missing letter, while "trux" reports
      // "expected a value" at the word's start.
      if (pos_ + k >= text_.size()) fail_at(pos_ + k, kEndOfInput);
      if (text_[pos_ + k] != word[k]) fail_at(pos_, kExpectedValue);
    }
    pos_ += word.size();
  }

  Json parse_object(int depth) {
    if (depth > kMaxJsonDepth) fail_at(pos_, kTooDeep);
    ++pos_;  // '{'
    Json result = Json::object();
    // Members go straight into the ordered map's vector: its own insert searches linearly, which
    // would make a large object quadratic. Duplicates are caught by `seen` instead.
    auto& members = result.get_ref<Json::object_t&>();
    std::unordered_set<std::string> seen;
    skip_white_space();
    if (!at_end() && peek() == '}') {
      ++pos_;
      return result;
    }
    while (true) {
      skip_white_space();
      if (at_end()) fail_at(pos_, kEndOfInput);
      // The empty object was handled above, so a closing brace here can only follow a comma.
      if (peek() != '"') fail_at(pos_, peek() == '}' ? kTrailingComma : kExpectedKey);
      const std::size_t key_at = pos_;
      std::string key = parse_string();
      // A duplicate is reported at its opening quote, and the parse stops at the first one.
      if (!seen.insert(key).second) fail_at(key_at, std::string(kDuplicateKey) + shown_key(key));
      skip_white_space();
      if (at_end()) fail_at(pos_, kEndOfInput);
      if (peek() != ':') fail_at(pos_, kExpectedColon);
      ++pos_;
      skip_white_space();
      // The same depth is passed on; parse_value adds one only when the value is itself a
      // container.
      Json value = parse_value(depth);
      members.emplace_back(std::move(key), std::move(value));
      skip_white_space();
      if (at_end()) fail_at(pos_, kEndOfInput);
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == '}') {
        ++pos_;
        return result;
      }
      fail_at(pos_, kExpectedCommaOrBrace);
    }
  }

  Json parse_array(int depth) {
    if (depth > kMaxJsonDepth) fail_at(pos_, kTooDeep);
    ++pos_;  // '['
    Json result = Json::array();
    skip_white_space();
    if (!at_end() && peek() == ']') {
      ++pos_;
      return result;
    }
    while (true) {
      skip_white_space();
      // The empty array returned earlier, so a ']' where an element should start means a comma
      // came before it.
      if (!at_end() && peek() == ']') fail_at(pos_, kTrailingComma);
      result.push_back(parse_value(depth));
      skip_white_space();
      if (at_end()) fail_at(pos_, kEndOfInput);
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == ']') {
        ++pos_;
        return result;
      }
      fail_at(pos_, kExpectedCommaOrBracket);
    }
  }

  std::string parse_string() {
    ++pos_;  // opening quote
    std::string out;
    while (true) {
      const std::size_t run = pos_;
      while (!at_end()) {
        const auto c = static_cast<unsigned char>(peek());
        // Copies runs of plain printable ASCII in one append; the run stops at a quote, a
        // backslash, a control byte or any byte from 0x80, each handled below.
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++pos_;
      }
      out.append(text_.data() + run, pos_ - run);
      if (at_end()) fail_at(pos_, kEndOfInput);
      const auto c = static_cast<unsigned char>(peek());
      if (c == '"') {
        ++pos_;
        return out;
      }
      // Tabs and newlines must be escaped inside strings; raw, they are refused here.
      if (c < 0x20) fail_at(pos_, kControlCharacter);
      if (c >= 0x80) {
        const std::size_t length = utf8_sequence_length(text_, pos_);
        // Each non-ASCII sequence is checked whole before it is copied, so the result stays valid
        // UTF-8.
        if (length == 0) fail_at(pos_, kInvalidUtf8);
        out.append(text_.data() + pos_, length);
        pos_ += length;
        continue;
      }
      parse_escape(out);
    }
  }

  void parse_escape(std::string& out) {
    const std::size_t escape_at = pos_;
    ++pos_;  // backslash
    if (at_end()) fail_at(pos_, kEndOfInput);
    const char kind = peek();
    ++pos_;
    switch (kind) {
      case '"': out += '"'; return;
      case '\\': out += '\\'; return;
      case '/': out += '/'; return;
      case 'b': out += '\b'; return;
      case 'f': out += '\f'; return;
      case 'n': out += '\n'; return;
      case 'r': out += '\r'; return;
      case 't': out += '\t'; return;
      case 'u': break;
      // Any other escaped character, such as \x or \', is refused at the backslash.
      default: fail_at(escape_at, kInvalidEscape);
    }
    std::uint32_t code = parse_hex4();
    // A low surrogate may never come first.
    if (code >= 0xDC00 && code <= 0xDFFF) fail_at(escape_at, kLoneSurrogate);
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (text_.substr(pos_, 2) != "\\u") fail_at(escape_at, kLoneSurrogate);
      pos_ += 2;
      const std::uint32_t low = parse_hex4();
      if (low < 0xDC00 || low > 0xDFFF) fail_at(escape_at, kLoneSurrogate);
      // Joins the pair: D83D with DE00 gives 0x1F600, which is appended as one four-byte sequence.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(out, code);
  }

  std::uint32_t parse_hex4() {
    std::uint32_t code = 0;
    for (int k = 0; k < 4; ++k) {
      if (at_end()) fail_at(pos_, kEndOfInput);
      const char c = peek();
      std::uint32_t digit = 0;
      if (c >= '0' && c <= '9') {
        digit = static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        fail_at(pos_, kInvalidUnicodeEscape);
      }
      code = code * 16 + digit;
      ++pos_;
    }
    return code;
  }

  void expect_digits() {
    if (at_end()) fail_at(pos_, kEndOfInput);
    // At least one digit is required after '-', '.' or the exponent marker, so "1." and "1e" are
    // refused.
    if (!is_digit(peek())) fail_at(pos_, kInvalidNumber);
    while (!at_end() && is_digit(peek())) ++pos_;
  }

  Json parse_number() {
    const std::size_t start = pos_;
    const bool negative = peek() == '-';
    if (negative) ++pos_;
    if (at_end()) fail_at(pos_, kEndOfInput);
    // A leading zero takes no further digits: in "012" the number ends after the 0, and the "12"
    // then fails as trailing characters or a missing separator.
    if (peek() == '0') {
      ++pos_;
    } else {
      expect_digits();
    }
    bool integer = true;
    bool negative_exponent = false;
    if (!at_end() && peek() == '.') {
      integer = false;
      ++pos_;
      expect_digits();
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      integer = false;
      ++pos_;
      if (!at_end() && (peek() == '+' || peek() == '-')) {
        negative_exponent = peek() == '-';
        ++pos_;
      }
      expect_digits();
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    // Plain integers are parsed exactly, up to 18446744073709551615 when positive and down to
    // -9223372036854775808 when negative; anything beyond falls through to the double parse.
    if (integer) {
      if (negative) {
        std::int64_t value = 0;
        if (std::from_chars(first, last, value).ec == std::errc{}) return Json(value);
      } else {
        std::uint64_t value = 0;
        if (std::from_chars(first, last, value).ec == std::errc{}) return Json(value);
      }
      // Beyond 64 bits: kept as a float so a reader can still say what it found.
    }
    double value = 0;
    const auto parsed = std::from_chars(first, last, value);
    // A range error with a negative exponent, as for 1e-400, yields zero with the number's sign;
    // with a positive exponent, as for 1e400, the number is refused.
    if (parsed.ec == std::errc::result_out_of_range) {
      // A huge negative exponent is a number too small to hold: it reads as zero.
      if (!negative_exponent) fail_at(start, kNumberOutOfRange);
      value = negative ? -0.0 : 0.0;
    } else if (parsed.ec != std::errc{} || parsed.ptr != last) {
      fail_at(start, kInvalidNumber);
    }
    return Json(value);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

// Checks a whole text with the same sequence rule the parser applies inside strings.
bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8_sequence_length(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

Result<Json> parse_json_strict(std::string_view text) {
  try {
    return Parser(text).parse_document();
  } catch (const ParseError& error) {
    return fail(error.text);
  }
}

}  // namespace zivo
