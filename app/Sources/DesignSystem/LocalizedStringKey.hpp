#pragma once

// The app's texts: the localisation key (declared with the design system's values) and the
// program's own English texts.

#include <optional>
#include <string>

#include "core/Sources/DesignSystem/LocalizedStringKey.hpp"

namespace Vorna {

using ZelCore::LocalizedStringKey;

// Installs the program's English texts (EnglishStrings.json, compiled in) as the string
// catalogue's table, so that a key whose English text is not the key itself (the consent text of
// onboarding, written in Markdown) shows its text. Called once at start, before the first view.
void loadEnglishStrings();

// A person's name parts as a sign-in credential gives them.
struct PersonNameComponents {
  std::optional<std::string> givenName;
  std::optional<std::string> familyName;

  // The present parts, given name first, joined by one space; "" when neither is present. An
  // empty part still takes part (an empty given name gives " Family").
  static std::string fullName(const std::optional<PersonNameComponents>& components);
};

}  // namespace Vorna
