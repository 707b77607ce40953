/*
 * Percent-encodes a string byte by byte. ASCII letters, digits and -_.!~*'() are kept; every other
 * byte is escaped.
 */
#pragma once
// Percent-encodes like the page runtime's URI-component encoding (encodeURIComponent).
#include <cctype>
#include <cstdio>
#include <string>

namespace zivo::test {

inline std::string encode_component(const std::string& text) {
  static const std::string kUnreserved = "-_.!~*'()";
  std::string out;
  // Iterating as unsigned char keeps bytes above 0x7F non-negative when they are passed to
  // std::isalnum.
  for (unsigned char c : text) {
    if (std::isalnum(c) || kUnreserved.find(static_cast<char>(c)) != std::string::npos) {
      out.push_back(static_cast<char>(c));
    } else {
      char escape[4];
      // Writes a percent sign and two upper-case hex digits, three characters plus the terminator.
      // A space (0x20) becomes %20, and each byte of a multi-byte character is escaped on its own.
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      out += escape;
    }
  }
  return out;
}

}  // namespace zivo::test
