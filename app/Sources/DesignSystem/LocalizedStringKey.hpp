#pragma once

// A localisation key as views pass it: the key text and the values interpolated into it. The key
// is the English format ("Every %lld days"); its localised text is the catalogue's translation
// filled with the arguments.

#include <optional>
#include <string>
#include <vector>

#include "platform/Base/StringFormat.hpp"

namespace Vorna {

struct LocalizedStringKey {
  std::string key;
  std::vector<Platform::FormatArg> arguments;

  LocalizedStringKey() = default;
  LocalizedStringKey(const char* text) : key(text) {}          // NOLINT: literals are keys
  LocalizedStringKey(std::string text) : key(std::move(text)) {}  // NOLINT
  LocalizedStringKey(std::string text, std::vector<Platform::FormatArg> args)
      : key(std::move(text)), arguments(std::move(args)) {}

  std::optional<std::string> stringValue() const { return key; }
  const std::vector<Platform::FormatArg>& formatArguments() const { return arguments; }
  // The translation (the key itself without one), formatted with the arguments. A format that does
  // not fit its arguments gives the translated text unformatted rather than reading what is not there.
  std::optional<std::string> localizedText() const;
};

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
