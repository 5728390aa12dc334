#include "platform/Base/Utf8Repair.hpp"

#include <cstdint>
#include <cstring>
#include <utility>

namespace Platform {

namespace {

// The length of the well-formed UTF-8 sequence at `index`, or 0 when none starts there.
std::size_t sequenceLength(std::string_view text, std::size_t index) {
  const std::size_t size = text.size();
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(index);
  std::size_t length = 0;
  std::uint32_t minimum = 0;
  if (lead < 0x80) {
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    minimum = 0x10000;
  }
  bool good = length != 0 && index + length <= size;
  std::uint32_t code = lead & (0x7F >> length);
  for (std::size_t k = 1; good && k < length; ++k) {
    const unsigned char next = byte(index + k);
    good = (next & 0xC0) == 0x80;
    code = (code << 6) | (next & 0x3F);
  }
  good = good && code >= minimum && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
  return good ? length : 0;
}

// The length of the well-formed prefix of the text.
std::size_t validPrefix(std::string_view text) {
  std::size_t index = 0;
  const std::size_t size = text.size();
  // Plain ASCII, most of any calendar file or reply, is passed over eight bytes at a time.
  constexpr std::uint64_t highBits = 0x8080808080808080ULL;
  while (index < size) {
    if (size - index >= sizeof(std::uint64_t)) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + index, sizeof word);
      if ((word & highBits) == 0) {
        index += sizeof word;
        continue;
      }
    }
    const std::size_t length = sequenceLength(text, index);
    if (length == 0) break;
    index += length;
  }
  return index;
}

}  // namespace

bool isValidUtf8(std::string_view text) { return validPrefix(text) == text.size(); }

bool repairUtf8(std::string& text) {
  // Nearly every text is well formed: it is checked without a copy, and copied only from the first
  // sequence that is not.
  std::size_t index = validPrefix(text);
  const std::size_t size = text.size();
  if (index == size) {
    return true;
  }
  std::string repaired(text, 0, index);
  while (index < size) {
    const std::size_t length = sequenceLength(text, index);
    if (length != 0) {
      repaired.append(text, index, length);
      index += length;
    } else {
      repaired.append("\xEF\xBF\xBD");
      ++index;
    }
  }
  text = std::move(repaired);
  return false;
}

std::string_view repairedUtf8(std::string_view text, std::string& storage) {
  if (isValidUtf8(text)) return text;
  storage.assign(text);
  repairUtf8(storage);
  return storage;
}

}  // namespace Platform
