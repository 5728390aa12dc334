/*
 * Looks up a key's translation and fills in its arguments, falling back to the unfilled text.
 */
#include "core/Sources/DesignSystem/LocalizedStringKey.hpp"

#include "platform/Base/StringCatalogue.hpp"

namespace ZelCore {

std::optional<std::string> LocalizedStringKey::localizedText() const {
  // Without arguments the formatter is skipped, so a percent sign in the text stays as written.
  if (arguments.empty()) return Platform::localized(key);
  try {
    return Platform::localizedFormatWithArguments(key, arguments);
  } catch (const Platform::FormatError&) {
    return Platform::localized(key);
  }
}

}  // namespace ZelCore
