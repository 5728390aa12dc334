/*
 * Builds warnings from catalogue keys or from a finished title, and resolves the texts at that
 * moment, so `Warning` holds plain text afterwards. The constructor is the one place that sets the
 * streak text.
 */
#include "app/Sources/Data/Models/Warning.hpp"

#include "platform/Base/StringCatalogue.hpp"

namespace Vorna {

namespace {
// Fixed on purpose: the streak announcement is never looked up in the string catalogue.
constexpr std::string_view streakTitle = "You increased your streak!";
}  // namespace

Warning::Warning(std::string_view titleKey, std::optional<std::string_view> descriptionKey, WarningType warningType)
    : type(warningType) {
  if (type == WarningType::streak) {
    title = std::string(streakTitle);
    // Leaving here keeps `description` empty and skips both lookups.
    return;
  }
  title = Platform::localized(titleKey);
  if (descriptionKey) description = Platform::localized(*descriptionKey);
}

Warning Warning::withResolvedTitle(std::string resolvedTitle, std::optional<std::string_view> descriptionKey,
                                   WarningType warningType) {
  // The constructor ignores the title for this type, so the finished text is not looked up as a
  // key.
  if (warningType == WarningType::streak) return Warning(resolvedTitle, descriptionKey, warningType);
  Warning warning;
  warning.type = warningType;
  warning.title = std::move(resolvedTitle);
  if (descriptionKey) warning.description = Platform::localized(*descriptionKey);
  return warning;
}

}  // namespace Vorna
