/*
 * Reads hex text into colours and writes colours back as hex. Both readers trim the text, scan one
 * number from it and let the length of the text, not the count of digits scanned, choose how the
 * number splits into channels. Channels are held as n / 255, and the writers bring them back to
 * bytes through byteOf.
 */
#include "core/Sources/Utils/Color.hpp"

#include <cstdint>
#include <limits>
#include <optional>

#include <fmt/format.h>

namespace ZelCore {

namespace {

bool isAsciiAlphanumeric(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Letters and digits of other scripts count as alphanumeric too; they are never hex digits, so
// treating every non-ASCII byte as one only matters for where trimming stops.
bool isAlphanumeric(unsigned char c) { return c >= 0x80 || isAsciiAlphanumeric(c); }

bool isWhiteSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Characters, not bytes: UTF-8 continuation bytes do not count.
std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    // Continuation bytes have 10 as their top two bits; "é" is two bytes in UTF-8 and counts once.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A hex scan in the manner of the platform scanner: leading white space skipped, an optional
// "0x"/"0X", digits up to the first other character. Nothing when no digit was read; a value too
// large for 64 bits saturates.
std::optional<std::uint64_t> scanHex(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isWhiteSpace(static_cast<unsigned char>(text[i]))) ++i;
  // The prefix is skipped only when a hex digit follows it. "0xg" therefore scans as the digit 0
  // and stops at the x, instead of finding no digit at all.
  if (text.size() - i >= 3 && text[i] == '0' &&
      (text[i + 1] == 'x' || text[i + 1] == 'X') && hexDigit(text[i + 2]) >= 0) {
    i += 2;
  }
  std::uint64_t value = 0;
  bool any = false;
  for (; i < text.size(); ++i) {
    const int digit = hexDigit(text[i]);
    if (digit < 0) break;
    any = true;
    // Tested before the shift, which would otherwise push the top four bits out. A saturated value
    // is itself above this limit, so it stays at the maximum however many digits follow.
    if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) {
      value = std::numeric_limits<std::uint64_t>::max();
    } else {
      value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
  }
  if (!any) return std::nullopt;
  return value;
}

// Clamps to 0 to 255, so the two-digit formats never grow a third digit. For 0.5 the scaled value
// 127.5 is cut to 127, "7F".
int byteOf(double component) {
  const double scaled = component * 255.0;
  // Written as a negation so that NaN, which fails every ordered comparison, gives 0 and never
  // reaches the integer cast.
  if (!(scaled > 0)) return 0;
  if (scaled >= 255.0) return 255;
  return static_cast<int>(scaled);
}

Color fromBytes(std::uint64_t red, std::uint64_t green, std::uint64_t blue, std::uint64_t alpha) {
  return Color{static_cast<double>(red) / 255.0, static_cast<double>(green) / 255.0,
               static_cast<double>(blue) / 255.0, static_cast<double>(alpha) / 255.0};
}

}  // namespace

Color Color::systemBlue() { return fromBytes(0, 122, 255, 255); }

Color Color::fromHex(std::string_view text) {
  while (!text.empty() && !isAlphanumeric(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && !isAlphanumeric(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  const std::uint64_t value = scanHex(text).value_or(0);
  // A prefix counts towards the length: "0xFF0000" has eight characters and is read as ARGB with
  // alpha 0. Eight or six characters hold at most that many digits, so the topmost channel needs
  // no mask.
  switch (characterCount(text)) {
    case 8:
      return fromBytes((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, value >> 24);
    case 6:
      return fromBytes(value >> 16, (value >> 8) & 0xFF, value & 0xFF, 255);
    case 3:
      // Multiplying by 17 doubles a hex digit: "F80" gives 15 × 17 = 255, 8 × 17 = 136 (hex 88)
      // and 0, the same as "FF8800".
      return fromBytes((value >> 8) * 17, ((value >> 4) & 0xF) * 17, (value & 0xF) * 17, 255);
    default:
      return fromBytes(1, 1, 0, 1);
  }
}

Color Color::fromPlatformHex(std::string_view text) {
  while (!text.empty() && isWhiteSpace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isWhiteSpace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  std::string cleaned;
  for (const char c : text) {
    if (c != '#') cleaned.push_back(c);
  }
  const auto scanned = scanHex(cleaned);
  // Here text without a digit falls back to blue, whereas fromHex takes it as the number 0.
  if (!scanned) return systemBlue();
  const std::uint64_t value = *scanned & 0xFFFFFFFFULL;
  switch (characterCount(cleaned)) {
    case 8:
      return fromBytes((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF,
                       (value >> 24) & 0xFF);
    case 6:
      return fromBytes((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, 255);
    default:
      return systemBlue();
  }
}

std::string Color::hexString() const {
  return fmt::format("{:02X}{:02X}{:02X}", byteOf(red), byteOf(green), byteOf(blue));
}

std::string Color::halfIntensityDeviceRGBHexString() const {
  return "#" + Color{red * 0.5, green * 0.5, blue * 0.5, opacity}.hexString();
}

std::string Color::drawingHexString(std::span<const double> components) {
  if (components.size() < 3) return "Invalid color";
  return fmt::format("#{:02X}{:02X}{:02X}", byteOf(components[0]), byteOf(components[1]),
                     byteOf(components[2]));
}

}  // namespace ZelCore
