#pragma once

#include <optional>
#include <string>

#include "app/Sources/Data/Models/WarningType.hpp"

namespace Vorna {

// A short, transient message for the main window's banner. Lives only in the shared key "warning";
// never stored or sent anywhere.
struct Warning {
  std::optional<std::string> description;  // the banner's second line; absent for most warnings
  std::string title;                       // already in the user's language
  WarningType type = WarningType::info;

  // The title and description are looked up in the string catalogue once, now. A streak warning
  // always reads "You increased your streak!" with no description, whatever was given.
  Warning(std::string_view titleKey, std::optional<std::string_view> descriptionKey, WarningType warningType);

  // A warning whose title is already a finished text (an error's own message), not looked up again.
  static Warning withResolvedTitle(std::string title, std::optional<std::string_view> descriptionKey,
                                   WarningType type);

  bool operator==(const Warning&) const = default;

 private:
  Warning() = default;
};

}  // namespace Vorna
