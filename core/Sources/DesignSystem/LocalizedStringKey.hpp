#pragma once

// A localisation key as views pass it: the key text and the values interpolated into it. The key
// is the English format ("Every %lld days"); its localised text is the catalogue's translation
// filled with the arguments.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Base/StringFormat.hpp"

namespace ZelCore {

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

}  // namespace ZelCore
