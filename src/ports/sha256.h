#pragma once
// A running SHA-256 digest, fed chunk by chunk as a download arrives.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace zivo {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256 {
 public:
  virtual ~Sha256() = default;
  virtual void update(std::string_view bytes) = 0;
  // Ends the digest; the object is not used afterwards.
  virtual Sha256Digest finish() = 0;
};

std::unique_ptr<Sha256> make_sha256();

}  // namespace zivo
