/*
 * Works out where the assistant's requests go and which key goes with them. current() tries the
 * environment override first, then the two stored addresses, which it trims but does not check.
 * isPermittedAddress() is applied afterwards, through missingSettings() and
 * isWebSearchConfigured(), so a refused address can sit in the struct until one of these is asked.
 */
#include "app/Sources/Data/Models/AssistantServiceSettings.hpp"

#include <cstdio>
#include <cstdlib>

#include "app/Sources/Data/Models/KeychainHelper.hpp"
#include "platform/Base/URLComponents.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

using Key = Platform::SharedKey<std::string>;

inline constexpr auto assistantServiceURLKey =
    Key::appStorage("assistantServiceURL", [] { return std::string(AssistantServiceSettings::defaultServiceURL); });
inline constexpr auto webSearchServiceURLKey = Key::appStorage("webSearchServiceURL");

std::string read(const Key& key) { return Platform::Shared<std::string>(key).value(); }

bool hasUserInfo(std::string_view url) {
  const auto start = url.find("://");
  if (start == std::string_view::npos) return false;
  const auto authority = url.substr(start + 3, url.find_first_of("/?#", start + 3) - (start + 3));
  return authority.find('@') != std::string_view::npos;
}

}  // namespace

std::string AssistantServiceSettings::trimmed(std::string_view url) {
  while (url.ends_with('/')) url.remove_suffix(1);
  return std::string(url);
}

bool AssistantServiceSettings::isPermittedAddress(std::string_view url) {
  const std::string address = trimmed(url);
  const auto parts = Platform::URLComponents::parse(address);
  if (!parts || !parts->host() || parts->host()->empty() || parts->query() || parts->fragment()) return false;
  if (hasUserInfo(address)) return false;
  if (parts->scheme() == "https") return true;
  return parts->scheme() == "http" && parts->hasLoopbackHost();
}

std::optional<AssistantServiceSettings> AssistantServiceSettings::forFakeService(std::string_view baseURL) {
  const std::string base = trimmed(baseURL);
  const auto parts = Platform::URLComponents::parse(base);
  // isPermittedAddress() alone would let https through to a remote host, so the loopback test is
  // made for both schemes.
  if (!parts || (parts->scheme() != "http" && parts->scheme() != "https") || !parts->hasLoopbackHost() ||
      !isPermittedAddress(base)) {
    return std::nullopt;
  }
  AssistantServiceSettings settings;
  settings.assistantServiceURL = base;
  settings.webSearchServiceURL = base;
  settings.fakeService = true;
  return settings;
}

AssistantServiceSettings AssistantServiceSettings::current() {
  // data() can be passed as a C string because the view covers a whole literal, which ends in a
  // null. A variable set to nothing counts as unset.
  if (const char* fake = std::getenv(fakeServiceVariable.data()); fake != nullptr && *fake != '\0') {
    if (auto settings = forFakeService(fake)) return *settings;
    std::fprintf(stderr, "%s is not a loopback address (http://127.0.0.1:<port>); it is ignored\n",
                 fakeServiceVariable.data());
  }
  AssistantServiceSettings settings;
  // An empty stored text leaves the member's default in place; an empty web search address is
  // kept, as it means off.
  if (auto stored = read(assistantServiceURLKey); !stored.empty()) settings.assistantServiceURL = trimmed(stored);
  settings.webSearchServiceURL = trimmed(read(webSearchServiceURLKey));
  return settings;
}

std::vector<std::string> AssistantServiceSettings::missingSettings() const {
  std::vector<std::string> missing;
  if (!isPermittedAddress(assistantServiceURL)) missing.emplace_back(assistantServiceURLKey.name);
  if (!webSearchServiceURL.empty() && !isPermittedAddress(webSearchServiceURL)) {
    missing.emplace_back(webSearchServiceURLKey.name);
  }
  return missing;
}

bool AssistantServiceSettings::isWebSearchConfigured() const {
  return !webSearchServiceURL.empty() && isPermittedAddress(webSearchServiceURL);
}

std::string AssistantServiceSettings::serviceKey() const {
  // Returns before the keyring is read, so a fake run needs no stored key.
  if (fakeService) return std::string(fakeKey);
  return KeychainHelper::getApiKey(keychainItem);
}

}  // namespace Vorna
