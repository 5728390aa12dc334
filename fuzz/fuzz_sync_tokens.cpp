// The Google sync token files as another program (or a broken disk) may leave them: the input's
// first line is the version file (no line break: no version file), the rest the token file. A store
// starting from them is either empty, with the version file rewritten and the token file gone, or
// holds exactly the token file's members; what it then saves reads back as what it holds.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/SyncTokenStore.hpp"
#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"

namespace {

namespace fs = std::filesystem;
using Vorna::SyncTokenStore;
using Vorna::Fuzz::check;

// The members of an object of strings, read apart from the store's own reader.
std::optional<SyncTokenStore::Tokens> members(std::string_view text) {
  Platform::Json json;
  try {
    json = Platform::parseJson(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!json.is_object()) return std::nullopt;
  SyncTokenStore::Tokens tokens;
  for (const auto& [name, value] : json.items()) {
    if (!value.is_string()) return std::nullopt;
    tokens[name] = value.get<std::string>();
  }
  return tokens;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static_cast<void>(Vorna::Fuzz::privateHome());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = Vorna::Fuzz::text(data, size);
  const auto newline = input.find('\n');
  const std::optional<std::string> version =
      newline == std::string_view::npos ? std::nullopt : std::optional<std::string>(input.substr(0, newline));
  const std::string_view tokenText = newline == std::string_view::npos ? input : input.substr(newline + 1);

  const fs::path tokenFile = Vorna::SharedKeys::appGroupFileURL(SyncTokenStore::filename);
  const fs::path versionFile = Vorna::SharedKeys::appGroupFileURL(SyncTokenStore::versionFilename);
  std::error_code ignored;
  fs::remove(versionFile, ignored);
  if (version) Vorna::Fuzz::writeFile(versionFile, *version);
  Vorna::Fuzz::writeFile(tokenFile, tokenText);

  Platform::TestMainLoop loop;
  const bool current = SyncTokenStore::storedVersion(version) > 1;
  const auto store = std::make_shared<SyncTokenStore>();
  // A lookup reads the files and changes nothing.
  static_cast<void>(loop.runToCompletion(store->token("fuzz@example.invalid", "primary")));
  if (!current) {
    check(!Platform::readFileIfExists(tokenFile).has_value(), "tokens of an older format are deleted");
    check(Platform::readFileIfExists(versionFile) == "2", "the version file is rewritten as 2");
  } else {
    check(Platform::readFileIfExists(tokenFile) == std::string(tokenText), "a current token file is only read");
    check(Platform::readFileIfExists(versionFile) == version, "a current version file is only read");
  }
  const SyncTokenStore::Tokens expected =
      current ? members(tokenText).value_or(SyncTokenStore::Tokens{}) : SyncTokenStore::Tokens{};
  check(SyncTokenStore::decodeTokens(tokenText) == (members(tokenText) ? *members(tokenText) : SyncTokenStore::Tokens{}),
        "a token file reads as its members when it is an object of strings, else as nothing");

  // A change saves the tokens held, which a new store gives back.
  SyncTokenStore::Tokens held = expected;
  held[SyncTokenStore::key("fuzz@example.invalid", "added")] = "token";
  loop.runToCompletion(store->setToken("token", "fuzz@example.invalid", "added"));
  const auto saved = Platform::readFileIfExists(tokenFile);
  check(saved == SyncTokenStore::encodeTokens(held), "the save writes every token held");
  check(SyncTokenStore::decodeTokens(*saved) == held, "what is saved reads back as what was held");
  const auto relaunched = std::make_shared<SyncTokenStore>();
  check(loop.runToCompletion(relaunched->token("fuzz@example.invalid", "added")) == "token",
        "a new store reads the saved tokens");
  return 0;
}
