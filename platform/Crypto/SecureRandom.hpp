#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>

namespace Platform {

// A source of cryptographically secure random bytes that reports a status instead of throwing,
// like the platform call it stands in for: 0 is success, anything else a failure code. Code that
// must react to a failing source takes one of these, so tests can hand in a failing one.
using SecureRandomSource = std::function<int(std::span<std::uint8_t> buffer)>;

// Raised where a caller cannot go on without random bytes; never answered with guessable ones.
class SecureRandomError : public std::runtime_error {
 public:
  explicit SecureRandomError(int status);
  int status() const { return status_; }

 private:
  int status_;
};

struct SecureRandom {
  // Fills the buffer from OpenSSL's DRBG (seeded by the kernel); returns 0 on success, else the
  // library's error code (never 0).
  static int copyBytes(std::span<std::uint8_t> buffer);

  // The process's live source (copyBytes).
  static SecureRandomSource systemSource();

  // Fills the buffer from the source or throws SecureRandomError.
  static void fill(const SecureRandomSource& source, std::span<std::uint8_t> buffer);
};

}  // namespace Platform
