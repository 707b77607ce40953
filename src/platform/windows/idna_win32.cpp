/*
 * Converts a UTF-8 domain name to its ASCII form: UTF-8 is decoded to UTF-16, passed through
 * IdnToAscii, and narrowed back. Empty input, input over 4096 bytes, invalid UTF-8 or a name
 * IdnToAscii rejects all yield nullopt.
 */
#include <windows.h>

#include <winnls.h>

#include <string>

#include "platform/windows/wide.h"
#include "ports/idna.h"

namespace zivo {

std::optional<std::string> idna_to_ascii(std::string_view domain) {
  if (domain.empty() || domain.size() > 4096) return std::nullopt;
  // Invalid UTF-8 is refused here rather than turned into U+FFFD.
  const int wide_size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, domain.data(),
                                            static_cast<int>(domain.size()), nullptr, 0);
  if (wide_size <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, domain.data(), static_cast<int>(domain.size()), wide.data(),
                      wide_size);
  // Each API is called twice: first with no buffer to learn the length, then to fill a string of
  // exactly that size, with lengths passed explicitly.
  const int ascii_size = IdnToAscii(0, wide.data(), wide_size, nullptr, 0);
  if (ascii_size <= 0) return std::nullopt;
  std::wstring ascii(static_cast<std::size_t>(ascii_size), L'\0');
  if (IdnToAscii(0, wide.data(), wide_size, ascii.data(), ascii_size) != ascii_size) return std::nullopt;
  return narrow(ascii);
}

}  // namespace zivo
