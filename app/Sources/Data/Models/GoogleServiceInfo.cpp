/*
 * Assembles the cloud platform's settings from stored values and judges whether they can be used.
 * `current` reads the stored settings first, then lets a local fake service named in the
 * environment take their place. `missingSettings` is the one judge of the values; `isConfigured`
 * and `configurationProblem` both work from its list, the first asking whether a key needed for
 * accounts is on it, the second wording its first entry. The result is a copy, so a setting
 * changed later shows up in the next call of `current`, not in an object already handed out.
 */
#include "app/Sources/Data/Models/GoogleServiceInfo.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "app/Sources/Data/Models/GoogleServiceSettings.hpp"
#include "platform/Base/Format.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {
using Key = Platform::SharedKey<std::string>;

// These names are the stored keys as well as what `missingSettings` returns, so changing one loses
// sight of the value saved under it.
inline constexpr auto apiKeyKey = Key::appStorage("cloud.apiKey");
inline constexpr auto cloudClientIDKey = Key::appStorage("cloud.clientID");
inline constexpr auto gcmSenderIDKey = Key::appStorage("cloud.gcmSenderID");
inline constexpr auto googleAppIDKey = Key::appStorage("cloud.googleAppID");
inline constexpr auto projectIDKey = Key::appStorage("cloud.projectID");
inline constexpr auto reversedClientIDKey = Key::appStorage("cloud.reversedClientID");
inline constexpr auto storageBucketKey = Key::appStorage("cloud.storageBucket");
// The default is taken from a default-made GoogleServiceInfo, so the address has one source and
// the two cannot differ.
inline constexpr auto authURLKey = Key::appStorage("cloud.authURL", [] { return GoogleServiceInfo{}.authURL; });
inline constexpr auto tokenURLKey = Key::appStorage("cloud.tokenURL", [] { return GoogleServiceInfo{}.tokenURL; });
inline constexpr auto databaseURLKey =
    Key::appStorage("cloud.databaseURL", [] { return GoogleServiceInfo{}.databaseURL; });
inline constexpr auto storageURLKey = Key::appStorage("cloud.storageURL", [] { return GoogleServiceInfo{}.storageURL; });

// Keys listed before this many entries of the order below stop accounts and the database.
constexpr std::size_t accountKeyCount = 5;

std::string readSetting(const Key& key) { return Platform::Shared<std::string>(key).value(); }

// Removes all closing slashes, so that a path starting with a slash can follow without doubling
// it: "host/api//" becomes "host/api".
std::string withoutClosingSlash(std::string url) {
  while (url.ends_with('/')) url.pop_back();
  return url;
}

// Tells which settings `missingSettings` judges by scheme and host; the others just have to be
// filled in.
bool isAddressKey(std::string_view name) {
  return name == authURLKey.name || name == tokenURLKey.name || name == databaseURLKey.name ||
         name == storageURLKey.name;
}

}  // namespace

GoogleServiceInfo GoogleServiceInfo::current() {
  GoogleServiceInfo info;
  info.apiKey = readSetting(apiKeyKey);
  info.clientID = readSetting(cloudClientIDKey);
  info.gcmSenderID = readSetting(gcmSenderIDKey);
  info.googleAppID = readSetting(googleAppIDKey);
  info.projectID = readSetting(projectIDKey);
  info.reversedClientID = readSetting(reversedClientIDKey);
  info.storageBucket = readSetting(storageBucketKey);
  info.authURL = withoutClosingSlash(readSetting(authURLKey));
  info.tokenURL = withoutClosingSlash(readSetting(tokenURLKey));
  info.databaseURL = withoutClosingSlash(readSetting(databaseURLKey));
  info.storageURL = withoutClosingSlash(readSetting(storageURLKey));
  // An empty variable counts as unset. A refused one falls through to the stored settings already
  // in `info`.
  if (const char* fake = std::getenv(fakeServiceVariable.data()); fake != nullptr && *fake != '\0') {
    if (auto faked = forFakeService(fake)) {
      // `forFakeService` does not set the client ID, so the stored one is carried over.
      faked->clientID = info.clientID;
      // The fake's own database or none: the public one would be sent the fake's tokens.
      faked->databaseURL.clear();
      if (const char* database = std::getenv(fakeDatabaseVariable.data()); database != nullptr) {
        // The database has its own variable and must pass the same loopback test. If it is unset
        // or refused, the address stays empty and `missingSettings` lists it.
        if (auto local = GoogleServiceSettings::loopbackBase(database)) {
          faked->databaseURL = *local;
        } else {
          static std::once_flag refused;
          std::call_once(refused, [] {
            std::fprintf(stderr, "%s is not a loopback address (http://127.0.0.1:<port>); it is ignored\n",
                         fakeDatabaseVariable.data());
          });
        }
      }
      return *faked;
    }
    // Said once a run, however many readers ask.
    static std::once_flag said;
    std::call_once(said, [] {
      std::fprintf(stderr, "%s is not a loopback address (http://127.0.0.1:<port>); it is ignored\n",
                   fakeServiceVariable.data());
    });
  }
  return info;
}

// Returns nothing unless the address is on this computer. One base serves accounts, tokens and
// storage; the database address is left for the caller to settle.
std::optional<GoogleServiceInfo> GoogleServiceInfo::forFakeService(std::string_view baseURL) {
  const auto loopback = GoogleServiceSettings::loopbackBase(baseURL);
  if (!loopback) return std::nullopt;
  const std::string& base = *loopback;
  GoogleServiceInfo info;
  // `missingSettings` lists these three when they are empty, so a fake needs some value for each.
  info.apiKey = std::string(fakeServiceName);
  info.projectID = std::string(fakeServiceName);
  info.storageBucket = std::string(fakeServiceName);
  info.authURL = base;
  info.tokenURL = base;
  info.storageURL = base;
  info.fakeService = true;
  return info;
}

std::vector<std::string> GoogleServiceInfo::missingSettings() const {
  // The order matters: `configurationProblem` reports the first refused entry, so an empty API key
  // is named before a bad storage address.
  const std::pair<const Key&, const std::string&> values[] = {
      {apiKeyKey, apiKey},         {projectIDKey, projectID},   {authURLKey, authURL},
      {tokenURLKey, tokenURL},     {databaseURLKey, databaseURL}, {storageURLKey, storageURL},
      {storageBucketKey, storageBucket}};
  std::vector<std::string> missing;
  for (const auto& [key, value] : values) {
    // An empty address has no host and fails the address test too, so both branches catch an unset
    // value.
    const bool refused = isAddressKey(key.name) ? !GoogleServiceSettings::isPermittedAddress(value) : value.empty();
    if (refused) missing.emplace_back(key.name);
  }
  return missing;
}

// A missing storage address or bucket does not count here, though `missingSettings` still lists
// it. An empty database address does count.
bool GoogleServiceInfo::isConfigured() const {
  static constexpr std::string_view accountKeys[accountKeyCount] = {apiKeyKey.name, projectIDKey.name, authURLKey.name,
                                                                    tokenURLKey.name, databaseURLKey.name};
  const auto missing = missingSettings();
  return std::ranges::none_of(missing, [](const std::string& key) {
    return std::ranges::find(accountKeys, std::string_view(key)) != std::end(accountKeys);
  });
}

// Empty when nothing is missing. One problem is told at a time; once that setting is accepted, the
// next call names the following one.
std::string GoogleServiceInfo::configurationProblem() const {
  const auto missing = missingSettings();
  if (missing.empty()) return {};
  const std::string& key = missing.front();
  const std::pair<std::string_view, const std::string&> addresses[] = {
      {authURLKey.name, authURL}, {tokenURLKey.name, tokenURL}, {databaseURLKey.name, databaseURL},
      {storageURLKey.name, storageURL}};
  std::string problem = "is empty";
  for (const auto& [name, value] : addresses) {
    // An address that is filled in yet listed was refused for its form, so the text asks for https
    // instead of calling it empty.
    if (name == key && !value.empty()) problem = "must start with https:// (http only to this computer)";
  }
  return fmt::format("The cloud platform is not set up: \"{}\" {}. Set it in Settings → Data and Sync → Cloud Service.", key,
                     problem);
}

}  // namespace Vorna
