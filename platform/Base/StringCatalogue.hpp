#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Base/Locale.hpp"
#include "platform/Base/StringFormat.hpp"

namespace Platform {

// The user-interface texts in the user's language, keyed by their English text. Without a loaded
// table every key is its own text. One table serves the whole process, as the program's resources
// do; loading replaces it at once for every thread.
class StringCatalogue {
 public:
  // Reads a table: a JSON object from English key to translated text, every value a text.
  // Throws JsonError (malformed, or a value of the wrong type named by its key) or FileError;
  // on failure the table in use stays.
  static void loadFile(const std::filesystem::path& file);
  // The same for a table given as JSON text (one compiled into the program); `name` names it in
  // errors.
  static void loadText(std::string_view json, std::string_view name);
  // Loads "<language>_<region>.json", else "<language>.json", from `folder` for the locale;
  // false, and no table, when neither exists.
  static bool loadLanguage(const std::filesystem::path& folder, const Locale& locale);
  static void setTable(std::map<std::string, std::string, std::less<>> table);
  static void clear();

  // The translation of `key`, or `key` itself.
  static std::string lookup(std::string_view key);
};

// The text for an English key in the user's language. The comment is for translators only.
inline std::string localized(std::string_view key, std::string_view comment = {}) {
  static_cast<void>(comment);
  return StringCatalogue::lookup(key);
}

// The translated format for the key, filled with the arguments. A key whose own (English) format
// does not fit the arguments throws FormatError in every language; a translation that does not
// fit falls back to the English text.
std::string localizedFormatWithArguments(std::string_view key,
                                         std::span<const FormatArg> arguments);

template <class... Args>
std::string localizedFormat(std::string_view key, Args&&... arguments) {
  const std::array<FormatArg, sizeof...(Args)> packed{FormatArg(std::forward<Args>(arguments))...};
  return localizedFormatWithArguments(key, packed);
}

}  // namespace Platform
