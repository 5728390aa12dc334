/*
 * Hands the compiled-in English texts to the string catalogue and joins a person's name parts for
 * display.
 */
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"

#include "platform/Base/StringCatalogue.hpp"

namespace Vorna {

namespace {
// The bytes of EnglishStrings.json, written into the build at configure time.
constexpr unsigned char englishStrings[] = {
#include "EnglishStrings.inc"
};
}  // namespace

void loadEnglishStrings() {
  // The length is the array's own size, so the text needs no terminating zero.
  Platform::StringCatalogue::loadText(
      std::string_view(reinterpret_cast<const char*>(englishStrings), sizeof englishStrings), "EnglishStrings.json");
}

std::string PersonNameComponents::fullName(const std::optional<PersonNameComponents>& components) {
  if (!components) return {};
  std::string out;
  // Tracks whether a part was written, not whether out is empty, so an empty given name still gets
  // its separator.
  bool first = true;
  for (const auto* part : {&components->givenName, &components->familyName}) {
    if (!*part) continue;
    if (!first) out += ' ';
    out += **part;
    first = false;
  }
  return out;
}

}  // namespace Vorna
