// Any bytes as a place-search server's reply. The reader never crashes; every place it gives back
// has a non-empty title, and every title and subtitle is valid UTF-8 and free of surrounding blanks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/Text.hpp"
#include "platform/PlaceSearch/PlaceSearch.hpp"

namespace {

// Checked here on its own rather than through the code under test.
bool isUTF8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t point = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if ((lead & 0xE0) == 0xC0) {
      length = 2;
      point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      point = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Vorna::Fuzz::check;
  const auto places = Platform::PlaceSearch::readReply(Vorna::Fuzz::text(data, size));
  if (!places) return 0;
  for (const auto& place : *places) {
    check(!place.title.empty(), "every place has a title");
    check(isUTF8(place.title) && isUTF8(place.subtitle), "titles and subtitles are UTF-8");
    check(Platform::Text::trimmingWhitespaceAndNewlines(place.title) == place.title, "a title is trimmed");
    check(Platform::Text::trimmingWhitespaceAndNewlines(place.subtitle) == place.subtitle, "a subtitle is trimmed");
  }
  return 0;
}
