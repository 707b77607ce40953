#pragma once
// Internationalised domain names: the platform's IDNA library turns a domain into the ASCII form a
// browser resolves (UTS #46 processing). Pure function; any thread.
#include <optional>
#include <string>
#include <string_view>

namespace zivo {

// UTF-8 domain in, ASCII domain out (lower case, "xn--" labels); nothing when the library refuses
// the domain. Fits parse_url's DomainToAscii.
std::optional<std::string> idna_to_ascii(std::string_view domain);

}  // namespace zivo
