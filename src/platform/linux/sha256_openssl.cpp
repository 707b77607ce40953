// Sha256 on OpenSSL's EVP interface.
#include <openssl/evp.h>

#include "ports/sha256.h"

namespace zivo {
namespace {

// Feeds every update into one EVP context set up at construction; update may be called any number
// of times before finish.
class OpenSslSha256 : public Sha256 {
 public:
  // Initialised here so that update can be called at once.
  OpenSslSha256() : context_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(context_, EVP_sha256(), nullptr); }
  ~OpenSslSha256() override { EVP_MD_CTX_free(context_); }
  OpenSslSha256(const OpenSslSha256&) = delete;
  OpenSslSha256& operator=(const OpenSslSha256&) = delete;

  void update(std::string_view bytes) override { EVP_DigestUpdate(context_, bytes.data(), bytes.size()); }

  Sha256Digest finish() override {
    // Zero-filled first; EVP_DigestFinal_ex then writes the SHA-256 result into it.
    Sha256Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_, digest.data(), &length);
    return digest;
  }

 private:
  // Owned by this object and freed once in the destructor, which is why copying is deleted.
  EVP_MD_CTX* context_;
};

}  // namespace

std::unique_ptr<Sha256> make_sha256() { return std::make_unique<OpenSslSha256>(); }

}  // namespace zivo
