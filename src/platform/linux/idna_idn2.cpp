#include <idn2.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "ports/idna.h"

namespace zivo {

std::optional<std::string> idna_to_ascii(std::string_view domain) {
  // The library reads a C string: an embedded NUL would cut the domain short.
  if (domain.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string input(domain);
  char* output = nullptr;
  // Non-transitional UTS #46 ("faß" keeps its ß), as browsers map URL hosts.
  const int status = idn2_to_ascii_8z(input.c_str(), &output, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT);
  const std::unique_ptr<char, decltype(&std::free)> owned(output, &std::free);
  if (status != IDN2_OK || output == nullptr) return std::nullopt;
  return std::string(output);
}

}  // namespace zivo
