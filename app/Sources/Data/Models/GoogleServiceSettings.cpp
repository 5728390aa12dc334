/*
 * Assembles the settings for Google sign-in and calendar access, and holds the address tests that
 * GoogleServiceInfo uses as well. `current` prefers a fake service named in the environment and
 * otherwise reads the stored settings. Neither path checks that the stored values are usable;
 * `missingSettings` does that and tells which ones are absent or refused.
 */
#include "app/Sources/Data/Models/GoogleServiceSettings.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform/Base/URLComponents.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

using Key = Platform::SharedKey<std::string>;

inline constexpr auto clientIDKey = Key::appStorage("google.clientID");
inline constexpr auto clientSecretKey = Key::appStorage("google.clientSecret");
// As with the other addresses below, the default comes from a default-made GoogleServiceSettings,
// so it has one source.
inline constexpr auto authorizationEndpointKey =
    Key::appStorage("google.authorizationEndpoint", [] { return GoogleServiceSettings{}.authorizationEndpoint; });
inline constexpr auto tokenEndpointKey = Key::appStorage("google.tokenEndpoint", [] { return GoogleServiceSettings{}.tokenEndpoint; });
inline constexpr auto calendarAPIBaseURLKey =
    Key::appStorage("google.calendarAPIBaseURL", [] { return GoogleServiceSettings{}.calendarAPIBaseURL; });
inline constexpr auto peopleAPIBaseURLKey =
    Key::appStorage("google.peopleAPIBaseURL", [] { return GoogleServiceSettings{}.peopleAPIBaseURL; });

std::string read(const Key& key) { return Platform::Shared<std::string>(key).value(); }

}  // namespace

// Accepts https to any host but plain http just to this computer, which keeps unencrypted requests
// off the network. Text that does not parse or has no host is refused.
bool GoogleServiceSettings::isPermittedAddress(std::string_view url) {
  const auto parts = Platform::URLComponents::parse(url);
  if (!parts || !parts->host() || parts->host()->empty()) return false;
  if (parts->scheme() == "https") return true;
  return parts->scheme() == "http" && parts->hasLoopbackHost();
}

std::optional<std::string> GoogleServiceSettings::loopbackBase(std::string_view url) {
  while (url.ends_with('/')) url.remove_suffix(1);
  const auto parts = Platform::URLComponents::parse(url);
  // Callers append paths to the result, and a query or fragment would swallow them. A path is
  // allowed and kept: a base ending in /x gives a token endpoint ending in /x/token.
  if (!parts || (parts->scheme() != "http" && parts->scheme() != "https") || !parts->hasLoopbackHost() ||
      parts->query() || parts->fragment()) {
    return std::nullopt;
  }
  return std::string(url);
}

std::optional<GoogleServiceSettings> GoogleServiceSettings::forFakeService(std::string_view baseURL) {
  const auto loopback = loopbackBase(baseURL);
  if (!loopback) return std::nullopt;
  const std::string& base = *loopback;
  GoogleServiceSettings settings;
  settings.clientID = std::string(fakeClientID);
  // These paths are what a fake has to serve under its base; the people API gets the bare base.
  // The closing slashes are already gone, so none is doubled.
  settings.authorizationEndpoint = base + "/o/oauth2/v2/auth";
  settings.tokenEndpoint = base + "/token";
  settings.calendarAPIBaseURL = base + "/calendar/v3";
  settings.peopleAPIBaseURL = base;
  settings.fakeService = true;
  return settings;
}

GoogleServiceSettings GoogleServiceSettings::current() {
  if (const char* fake = std::getenv(fakeServiceVariable.data()); fake != nullptr && *fake != '\0') {
    // An accepted fake replaces the settings as a whole: no stored value is read or mixed in.
    if (auto settings = forFakeService(fake)) return *settings;
    // A refused address is not fatal: after the message the stored settings are read as if the
    // variable were unset.
    std::fprintf(stderr, "%s is not a loopback address (http://127.0.0.1:<port>); it is ignored\n",
                 fakeServiceVariable.data());
  }
  GoogleServiceSettings settings;
  settings.clientID = read(clientIDKey);
  settings.clientSecret = read(clientSecretKey);
  settings.authorizationEndpoint = read(authorizationEndpointKey);
  settings.tokenEndpoint = read(tokenEndpointKey);
  settings.calendarAPIBaseURL = read(calendarAPIBaseURLKey);
  settings.peopleAPIBaseURL = read(peopleAPIBaseURLKey);
  return settings;
}

// Lists the stored key names in a fixed order, client ID first. An empty client secret is not
// reported.
std::vector<std::string> GoogleServiceSettings::missingSettings() const {
  std::vector<std::string> missing;
  if (clientID.empty()) missing.emplace_back(clientIDKey.name);
  const std::pair<const Key&, const std::string&> addresses[] = {{authorizationEndpointKey, authorizationEndpoint},
                                                                  {tokenEndpointKey, tokenEndpoint},
                                                                  {calendarAPIBaseURLKey, calendarAPIBaseURL},
                                                                  {peopleAPIBaseURLKey, peopleAPIBaseURL}};
  for (const auto& [key, address] : addresses) {
    // An unset address has no host, so it is listed just like one refused for its scheme.
    if (!isPermittedAddress(address)) missing.emplace_back(key.name);
  }
  return missing;
}

}  // namespace Vorna
