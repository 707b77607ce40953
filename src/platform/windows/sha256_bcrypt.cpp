// Sha256 on BCrypt (CNG).
#include <windows.h>
#include <bcrypt.h>

#include "ports/sha256.h"

namespace zivo {
namespace {

class BcryptSha256 : public Sha256 {
 public:
  BcryptSha256() {
    if (BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0)
      BCryptCreateHash(algorithm_, &hash_, nullptr, 0, nullptr, 0, 0);
  }
  ~BcryptSha256() override {
    if (hash_) BCryptDestroyHash(hash_);
    if (algorithm_) BCryptCloseAlgorithmProvider(algorithm_, 0);
  }
  BcryptSha256(const BcryptSha256&) = delete;
  BcryptSha256& operator=(const BcryptSha256&) = delete;

  void update(std::string_view bytes) override {
    // BCryptHashData takes at most 4 GB at a time; chunks are far smaller.
    if (hash_) BCryptHashData(hash_, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())), static_cast<ULONG>(bytes.size()), 0);
  }

  Sha256Digest finish() override {
    // A digest that could not be made is all zeros, which matches no stated digest.
    Sha256Digest digest{};
    if (hash_) BCryptFinishHash(hash_, digest.data(), static_cast<ULONG>(digest.size()), 0);
    return digest;
  }

 private:
  BCRYPT_ALG_HANDLE algorithm_ = nullptr;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
};

}  // namespace

std::unique_ptr<Sha256> make_sha256() { return std::make_unique<BcryptSha256>(); }

}  // namespace zivo
