/*
 * Makes, parses, prints and hashes 128-bit identifiers held as sixteen bytes in text order. New
 * ones are filled by secureRandomBytes and then have their version and variant bits overwritten.
 * Parsing and printing are inverse, except that lower-case digits come back upper-case.
 */
#include "platform/Base/UUID.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace Platform {

void secureRandomBytes(void* buffer, std::size_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    // getrandom may be interrupted or return fewer bytes than asked, so the loop retries on EINTR
    // and otherwise moves on by what it got until count is zero.
    const ssize_t got = getrandom(out, count, 0);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw std::system_error(errno, std::generic_category(), "secure random source unavailable");
    }
    out += got;
    count -= static_cast<std::size_t>(got);
  }
}

UUID::UUID() : bytes_{} {
  secureRandomBytes(bytes_.data(), bytes_.size());
  // Only the high bits change: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF in byte 8.
  bytes_[6] = static_cast<std::uint8_t>((bytes_[6] & 0x0F) | 0x40);  // version 4
  bytes_[8] = static_cast<std::uint8_t>((bytes_[8] & 0x3F) | 0x80);  // RFC 4122 variant
}

namespace {

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<UUID> UUID::fromString(std::string_view text) {
  if (text.size() != 36) {
    return std::nullopt;
  }
  Bytes bytes{};
  std::size_t byte = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    const int high = hexDigitValue(text[i]);
    // Reading i + 1 stays in bounds: the length is 36 and each group has an even number of digits,
    // so the last pair is at 34 and 35.
    const int low = hexDigitValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[byte++] = static_cast<std::uint8_t>(high * 16 + low);
    i += 2;
  }
  return UUID(bytes);
}

std::string UUID::uuidString() const {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(digits[bytes_[i] >> 4]);
    text.push_back(digits[bytes_[i] & 0x0F]);
  }
  return text;
}

}  // namespace Platform

std::size_t std::hash<Platform::UUID>::operator()(const Platform::UUID& uuid) const noexcept {
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  std::memcpy(&a, uuid.bytes().data(), 8);
  std::memcpy(&b, uuid.bytes().data() + 8, 8);
  // Multiplying one half first keeps two equal halves from cancelling to zero in the XOR, except
  // when both are zero.
  return std::hash<std::uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ULL));
}
