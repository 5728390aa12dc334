/*
 * Converts between bytes and base64 text by moving 24-bit groups: three bytes in, four 6-bit
 * characters out, and back. The URL-safe variants are thin layers that swap two characters and
 * handle padding around the standard encode and decode, so the bit work exists once.
 */
#include "platform/Crypto/Base64.hpp"

#include <array>

namespace Platform {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts the alphabet at compile time: 'A' maps to 0, '/' to 63, and each byte outside the
// alphabet, '=' included, to -1.
constexpr std::array<int, 256> makeReverse() {
  std::array<int, 256> table{};
  for (int& entry : table) {
    entry = -1;
  }
  for (int index = 0; index < 64; ++index) {
    table[static_cast<unsigned char>(alphabet[index])] = index;
  }
  return table;
}

constexpr std::array<int, 256> reverse = makeReverse();

}  // namespace

std::string Base64::encode(std::span<const std::uint8_t> bytes) {
  std::string text;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t index = 0;
  for (; index + 3 <= bytes.size(); index += 3) {
    const std::uint32_t group = (std::uint32_t{bytes[index]} << 16) |
                                (std::uint32_t{bytes[index + 1]} << 8) | bytes[index + 2];
    text.push_back(alphabet[(group >> 18) & 63]);
    text.push_back(alphabet[(group >> 12) & 63]);
    text.push_back(alphabet[(group >> 6) & 63]);
    text.push_back(alphabet[group & 63]);
  }
  const std::size_t rest = bytes.size() - index;
  // A lone byte fills one character and two bits of the next. 'M' (77) gives the indexes 19 and
  // 16, so the text is "TQ==".
  if (rest == 1) {
    const std::uint32_t group = std::uint32_t{bytes[index]} << 16;
    text.push_back(alphabet[(group >> 18) & 63]);
    text.push_back(alphabet[(group >> 12) & 63]);
    text.append("==");
  } else if (rest == 2) {
    const std::uint32_t group = (std::uint32_t{bytes[index]} << 16) |
                                (std::uint32_t{bytes[index + 1]} << 8);
    text.push_back(alphabet[(group >> 18) & 63]);
    text.push_back(alphabet[(group >> 12) & 63]);
    text.push_back(alphabet[(group >> 6) & 63]);
    text.push_back('=');
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> Base64::decode(std::string_view text) {
  if (text.size() % 4 != 0) {
    return std::nullopt;
  }
  std::size_t padding = 0;
  // At most two trailing '=' are taken off here; another one stays in the body and is refused by
  // the table lookup.
  if (!text.empty() && text.back() == '=') {
    padding = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
  }
  const std::size_t body = text.size() - padding;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  std::uint32_t group = 0;
  int filled = 0;
  for (std::size_t index = 0; index < body; ++index) {
    // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
    const int value = reverse[static_cast<unsigned char>(text[index])];
    if (value < 0) {
      return std::nullopt;
    }
    group = (group << 6) | static_cast<std::uint32_t>(value);
    if (++filled == 4) {
      bytes.push_back(static_cast<std::uint8_t>(group >> 16));
      bytes.push_back(static_cast<std::uint8_t>(group >> 8));
      bytes.push_back(static_cast<std::uint8_t>(group));
      group = 0;
      filled = 0;
    }
  }
  // With the length a multiple of four and at most two '=' removed, 0, 2 or 3 characters can be
  // left over, never 1. Two carry 12 bits, of which the low 4 are filler: "TQ==" gives 1232 >> 4 =
  // 77. Three carry 18 bits with 2 of filler.
  if (filled == 2) {
    bytes.push_back(static_cast<std::uint8_t>(group >> 4));
  } else if (filled == 3) {
    bytes.push_back(static_cast<std::uint8_t>(group >> 10));
    bytes.push_back(static_cast<std::uint8_t>(group >> 2));
  }
  return bytes;
}

std::string Base64::encodeURL(std::span<const std::uint8_t> bytes) {
  std::string text = encode(bytes);
  while (!text.empty() && text.back() == '=') text.pop_back();
  for (char& c : text) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> Base64::decodeURL(std::string_view text) {
  std::string standard(text);
  for (char& c : standard) {
    // Refused before the swap, since afterwards they could not be told from translated characters.
    if (c == '+' || c == '/') return std::nullopt;
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  // A length of 1 modulo 4 is no encoding at all; padding, when present, already fills the length.
  if (standard.size() % 4 == 1) return std::nullopt;
  // The outer modulo turns 4 into 0 for lengths that are already whole; "TQ" gets two '='. Text
  // that brings its own padding is left for decode to judge.
  if (standard.find('=') == std::string::npos) standard.append((4 - standard.size() % 4) % 4, '=');
  return decode(standard);
}

}  // namespace Platform
