#include "platform/Base/StringCatalogue.hpp"

#include <memory>
#include <mutex>

#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Json.hpp"

namespace Platform {

namespace {

using Table = std::map<std::string, std::string, std::less<>>;

// The process's one table. Readers take a reference to the table in use; loading swaps in a new
// one, so a lookup never sees half a table.
struct Catalogue {
  std::mutex mutex;
  std::shared_ptr<const Table> table;
};

Catalogue& catalogue() {
  static Catalogue instance;
  return instance;
}

void install(std::shared_ptr<const Table> table) {
  auto& shared = catalogue();
  const std::lock_guard lock(shared.mutex);
  shared.table = std::move(table);
}

std::shared_ptr<const Table> tableInUse() {
  auto& shared = catalogue();
  const std::lock_guard lock(shared.mutex);
  return shared.table;
}

}  // namespace

void StringCatalogue::loadFile(const std::filesystem::path& file) {
  const auto text = readFileIfExists(file);
  if (!text)
    throw FileError(file, "no such file");
  loadText(*text, file.filename().string());
}

void StringCatalogue::loadText(std::string_view json, std::string_view name) {
  const auto document = parseJson(json);
  requireObject(document, name);
  auto table = std::make_shared<Table>();
  for (const auto& [key, value] : document.items()) {
    table->emplace(key, JsonReader<std::string>::read(value, key));
  }
  install(std::move(table));
}

bool StringCatalogue::loadLanguage(const std::filesystem::path& folder, const Locale& locale) {
  const auto language = locale.languageCode();
  const auto region = locale.regionCode();
  std::vector<std::filesystem::path> candidates;
  if (!region.empty())
    candidates.push_back(folder / (language + "_" + region + ".json"));
  if (!language.empty())
    candidates.push_back(folder / (language + ".json"));
  for (const auto& candidate : candidates) {
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) {
      loadFile(candidate);
      return true;
    }
  }
  clear();
  return false;
}

void StringCatalogue::setTable(std::map<std::string, std::string, std::less<>> table) {
  install(std::make_shared<const Table>(std::move(table)));
}

void StringCatalogue::clear() {
  install(nullptr);
}

std::string StringCatalogue::lookup(std::string_view key) {
  const auto table = tableInUse();
  if (table) {
    if (const auto it = table->find(key); it != table->end())
      return it->second;
  }
  return std::string(key);
}

std::string localizedFormatWithArguments(std::string_view key,
                                         std::span<const FormatArg> arguments) {
  // The English format is filled first, in every language, so that a caller's mismatch shows at
  // once and not only for the languages whose translation happens not to fit.
  auto english = formatWithArguments(key, arguments);
  const auto translated = StringCatalogue::lookup(key);
  if (translated == key)
    return english;
  try {
    return formatWithArguments(translated, arguments);
  } catch (const FormatError&) {
    // A translation that does not fit the arguments must not break the screen.
    return english;
  }
}

}  // namespace Platform
