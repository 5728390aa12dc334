/*
 * Fills buffers from OpenSSL's random generator and reports failure as a status, which fill turns
 * into an exception for callers that cannot continue.
 */
#include "platform/Crypto/SecureRandom.hpp"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <climits>

#include <fmt/format.h>

namespace Platform {

SecureRandomError::SecureRandomError(int status)
    : std::runtime_error(fmt::format("The secure random source failed with status {}", status)),
      status_(status) {}

int SecureRandom::copyBytes(std::span<std::uint8_t> buffer) {
  std::size_t offset = 0;
  while (offset < buffer.size()) {
    // RAND_bytes counts in int, so a larger buffer is filled in several calls.
    const std::size_t chunk = std::min<std::size_t>(buffer.size() - offset, INT_MAX);
    if (RAND_bytes(buffer.data() + offset, static_cast<int>(chunk)) != 1) {
      // The queue is emptied so that a later library call does not find this error.
      const unsigned long code = ERR_get_error();
      ERR_clear_error();
      // Masking keeps the code non-negative in an int. A result of 0 would read as success, so it
      // becomes -1.
      const int status = static_cast<int>(code & INT_MAX);
      return status == 0 ? -1 : status;
    }
    offset += chunk;
  }
  return 0;
}

SecureRandomSource SecureRandom::systemSource() {
  return [](std::span<std::uint8_t> buffer) { return copyBytes(buffer); };
}

void SecureRandom::fill(const SecureRandomSource& source, std::span<std::uint8_t> buffer) {
  const int status = source(buffer);
  if (status != 0) {
    throw SecureRandomError(status);
  }
}

}  // namespace Platform
