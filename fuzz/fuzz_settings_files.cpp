// The data folder's JSON files as another program (or a broken disk) may leave them: the input as
// "settings.json" and as a file key's file, read through the program's own storage with a key of
// each JSON kind. A settings file that is no JSON object, or a key file that does not parse or
// decode, is moved aside with exactly the input's bytes; otherwise it stays as it was. Reading
// never writes anything, so the default never replaces a file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Shared/SharedStorage.hpp"

namespace {

namespace fs = std::filesystem;
using Platform::Json;
using Vorna::Fuzz::check;

fs::path folder;

template <class T>
std::function<void(const Json&)> reading() {
  return [](const Json& json) { static_cast<void>(Platform::JsonReader<T>::read(json, "value")); };
}

// A record with fields of its own, as the program's file keys hold.
void readRecord(const Json& json) {
  static_cast<void>(Platform::require<std::string>(json, "id"));
  static_cast<void>(Platform::optional<double>(json, "synced"));
  static_cast<void>(Platform::valueOr<std::vector<std::int64_t>>(json, "choices", {}));
}

const std::vector<std::function<void(const Json&)>>& decoders() {
  static const std::vector<std::function<void(const Json&)>> all = {
      reading<bool>(),        reading<std::int64_t>(),  reading<double>(),
      reading<std::string>(), reading<std::vector<std::string>>(), readRecord,
  };
  return all;
}

// The files beside `file` that hold a moved-aside copy of it.
std::vector<fs::path> keptAside(const fs::path& file) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    const auto name = entry.path().filename().string();
    if (name.starts_with(file.filename().string() + ".")) found.push_back(entry.path());
  }
  return found;
}

// Either the file is still there, unchanged, and was usable; or it is gone and its one kept copy
// holds the input.
void checkKeptOrAside(const fs::path& file, std::string_view input, bool usable) {
  const auto now = Platform::readFileIfExists(file);
  const auto aside = keptAside(file);
  if (usable) {
    check(now == input, "a usable file stays as it was");
    check(aside.empty(), "a usable file is not moved aside");
  } else {
    check(!now.has_value(), "an unusable file is not left in its place, and no default is written over it");
    check(aside.size() == 1, "an unusable file is kept aside once");
    check(Platform::readFileIfExists(aside.front()) == input, "the bytes kept aside are the file's");
  }
}

void clear() {
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
}

std::optional<Json> parsed(std::string_view input) {
  try {
    return Platform::parseJson(input);
  } catch (const Platform::JsonError&) {
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = Vorna::Fuzz::privateHome() / "files";
  fs::create_directories(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = Vorna::Fuzz::text(data, size);
  const auto json = parsed(input);

  clear();
  const auto settingsPath = folder / "settings.json";
  Vorna::Fuzz::writeFile(settingsPath, input);
  {
    Platform::detail::SharedSettingsFile settings(settingsPath);
    const char* names[] = {"b", "i", "d", "s", "a", "o"};
    for (std::size_t k = 0; k < decoders().size(); ++k) settings.read(names[k], decoders()[k]);
  }
  checkKeptOrAside(settingsPath, input, json && json->is_object());

  const auto keyPath = folder / "key.json";
  for (const auto& decode : decoders()) {
    clear();
    Vorna::Fuzz::writeFile(keyPath, input);
    bool decodes = false;
    if (json) {
      try {
        decode(*json);
        decodes = true;
      } catch (const std::exception&) {
      }
    }
    Platform::detail::SharedFileStorage storage(keyPath, "key");
    const bool loaded = storage.load(decode);
    check(loaded == decodes, "a key file loads exactly when it parses and decodes");
    checkKeptOrAside(keyPath, input, decodes);
  }
  return 0;
}
