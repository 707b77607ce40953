#pragma once
// Standard Base64 (RFC 4648 alphabet, padded to a multiple of four), for data URLs.
#include <string>
#include <string_view>

namespace zivo {

std::string base64_encode(std::string_view bytes);

}  // namespace zivo
