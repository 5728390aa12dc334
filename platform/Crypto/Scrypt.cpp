/*
 * Derives a 32-byte key with OpenSSL's scrypt. The cost is checked first, then the algorithm is
 * fetched, a context made from it and the inputs handed over as a parameter list; each failure
 * becomes a ScryptError, and the deleters release the library objects on each path out.
 */
#include "platform/Crypto/Scrypt.hpp"

#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <memory>

namespace Platform {

namespace {

struct ScryptKdfDeleter {
  void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
};
struct ScryptContextDeleter {
  void operator()(EVP_KDF_CTX* context) const { EVP_KDF_CTX_free(context); }
};

}  // namespace

Scrypt::Key Scrypt::derive(std::string_view passphrase, std::span<const std::uint8_t> salt, Cost cost) {
  // A power of two shares no bit with its predecessor: 32768 & 32767 is 0, while 3 & 2 is 2 and is
  // refused. The test for n below 2 also catches 0, which the bit test would let through.
  if (cost.n < 2 || (cost.n & (cost.n - 1)) != 0 || cost.r == 0 || cost.p == 0) {
    throw ScryptError("The scrypt cost is not valid.");
  }
  const std::unique_ptr<EVP_KDF, ScryptKdfDeleter> kdf(EVP_KDF_fetch(nullptr, "SCRYPT", nullptr));
  if (!kdf) throw ScryptError("The library offers no scrypt.");
  const std::unique_ptr<EVP_KDF_CTX, ScryptContextDeleter> context(EVP_KDF_CTX_new(kdf.get()));
  if (!context) throw ScryptError("The scrypt context could not be made.");
  // The parameter list stores addresses, not values, so these locals must outlive the derive call.
  std::uint64_t n = cost.n;
  std::uint32_t r = cost.r;
  std::uint32_t p = cost.p;
  // The library's own ceiling (about 1 GiB) stays; the callers bound the cost they read.
  const OSSL_PARAM parameters[] = {
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, const_cast<char*>(passphrase.data()),  // NOLINT
                                        passphrase.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT,
                                        const_cast<std::uint8_t*>(salt.data()),  // NOLINT: only read
                                        salt.size()),
      OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_SCRYPT_N, &n),
      OSSL_PARAM_construct_uint32(OSSL_KDF_PARAM_SCRYPT_R, &r),
      OSSL_PARAM_construct_uint32(OSSL_KDF_PARAM_SCRYPT_P, &p),
      OSSL_PARAM_construct_end(),
  };
  Key key{};
  if (EVP_KDF_derive(context.get(), key.data(), key.size(), parameters) != 1) {
    throw ScryptError("The scrypt derivation failed.");
  }
  return key;
}

}  // namespace Platform
