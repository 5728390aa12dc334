/*
 * Computes 64-bit SipHash values, either under a random key made once per process or under a key
 * and round counts the caller gives. Both routes share the same keyed setup, feeding and finishing
 * helpers. Because the process key is new in each run, seededHash values agree only within one
 * process and must not be stored or sent elsewhere.
 */
#include "platform/Crypto/SeededHash.hpp"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/Crypto/SecureRandom.hpp"

namespace Platform {

namespace {

struct MacFree {
  void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
};
struct MacContextFree {
  void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
};
using MacContext = std::unique_ptr<EVP_MAC_CTX, MacContextFree>;

EVP_MAC* sipHashMac() {
  // Fetched once and kept for the process. A failed fetch is kept too, so each later call throws
  // as well.
  static const std::unique_ptr<EVP_MAC, MacFree> mac(EVP_MAC_fetch(nullptr, "SIPHASH", nullptr));
  if (!mac) throw std::runtime_error("SipHash is not available");
  return mac.get();
}

MacContext keyedContext(const std::array<std::uint8_t, 16>& key, int compressionRounds, int finalizationRounds) {
  MacContext context(EVP_MAC_CTX_new(sipHashMac()));
  if (!context) throw std::runtime_error("SipHash context failed");
  // Asks for the 8-byte result that finish expects, since SipHash also has a 16-byte form. The
  // parameters point at these locals, which have to live until the init call has read them.
  unsigned int size = 8;
  unsigned int c = static_cast<unsigned int>(compressionRounds);
  unsigned int d = static_cast<unsigned int>(finalizationRounds);
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_SIZE, &size),
                               OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_C_ROUNDS, &c),
                               OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_D_ROUNDS, &d), OSSL_PARAM_construct_end()};
  if (EVP_MAC_init(context.get(), key.data(), key.size(), params) != 1) throw std::runtime_error("SipHash key failed");
  return context;
}

void feed(EVP_MAC_CTX* context, std::span<const std::uint8_t> bytes) {
  // An empty span may carry a null pointer, so it is not passed to the library.
  if (!bytes.empty() && EVP_MAC_update(context, bytes.data(), bytes.size()) != 1) {
    throw std::runtime_error("SipHash update failed");
  }
}

std::uint64_t finish(EVP_MAC_CTX* context) {
  std::array<std::uint8_t, 8> out{};
  std::size_t length = 0;
  if (EVP_MAC_final(context, out.data(), &length, out.size()) != 1 || length != out.size()) {
    throw std::runtime_error("SipHash final failed");
  }
  std::uint64_t value = 0;
  // Assembles the bytes lowest first, so the number is the same whatever the machine's byte order.
  for (std::size_t i = 0; i < out.size(); ++i) value |= std::uint64_t{out[i]} << (8 * i);
  return value;
}

// The process's keyed context, made once; each hash works on a copy of it.
const EVP_MAC_CTX* processContext() {
  // Initialization of a function-local static runs once even with several threads arriving
  // together. If it throws, the next call tries again.
  static const MacContext context = [] {
    std::array<std::uint8_t, 16> key{};
    SecureRandom::fill(SecureRandom::systemSource(), key);
    return keyedContext(key, 1, 3);
  }();
  return context.get();
}

}  // namespace

std::uint64_t seededHash(std::initializer_list<std::string_view> parts) {
  // Hashing consumes a context, so the shared one is only duplicated, which also spares setting up
  // the key for each hash.
  const MacContext context(EVP_MAC_CTX_dup(processContext()));
  if (!context) throw std::runtime_error("SipHash context failed");
  for (const std::string_view part : parts) {
    feed(context.get(), std::span(reinterpret_cast<const std::uint8_t*>(part.data()), part.size()));
    // Each part is followed by its length in 8 bytes, lowest first, so the boundaries count:
    // {"ab", "c"} and {"a", "bc"} feed different bytes, and an empty part still feeds eight zeros.
    std::array<std::uint8_t, 8> length{};
    const auto n = static_cast<std::uint64_t>(part.size());
    for (std::size_t i = 0; i < length.size(); ++i) length[i] = static_cast<std::uint8_t>(n >> (8 * i));
    feed(context.get(), length);
  }
  return finish(context.get());
}

std::uint64_t sipHash(std::span<const std::uint8_t> message, const std::array<std::uint8_t, 16>& key,
                      int compressionRounds, int finalizationRounds) {
  const MacContext context = keyedContext(key, compressionRounds, finalizationRounds);
  feed(context.get(), message);
  return finish(context.get());
}

}  // namespace Platform
