/*
 * Lists which service settings stand on which settings page, and holds the checks that decide
 * whether a typed value may be stored. forPage builds the cards of a page from the keys, labels
 * and check functions declared above it, and setting finds a single entry by its key name across
 * the pages. The feature builds its fields from the same list that the view builds its rows from,
 * so the order written here is the order in both. A check returns nothing to accept a value, or
 * the sentence shown under the field.
 */
#include "app/Sources/Settings/ServiceSettings/ServiceSettingsCard.hpp"

#include <algorithm>

#include "app/Sources/Data/Models/AssistantServiceSettings.hpp"
#include "app/Sources/Data/Models/GoogleServiceInfo.hpp"
#include "app/Sources/Data/Models/GoogleServiceSettings.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Intelligence/OnDeviceModelKey.hpp"
#include "app/Sources/Onboarding/ConsentText.hpp"
#include "app/Sources/Planner/EventEditor/LocationCompleterKey.hpp"
#include "app/Sources/TaskEditor/FaviconAddress.hpp"
#include "platform/OnDeviceModel/LanguageModel.hpp"
#include "platform/PlaceSearch/PlaceSearch.hpp"

namespace Vorna {

namespace {

using Key = Platform::SharedKey<std::string>;
using Refusal = std::optional<std::string>;

constexpr std::string_view tokenAddressRefusal = "Use an https:// address (http:// only to this computer).";

// Identifiers, keys and bucket names are single words: a space is a pasting mistake.
Refusal singleWord(std::string_view value) {
  // The cast matters where char is signed: the bytes of a UTF-8 letter such as "é" (0xC3 0xA9)
  // would be negative, compare below the space and be refused. As unsigned values they pass, while
  // spaces, tabs, line breaks and other control characters up to 0x20 do not. Ends are trimmed
  // before the check, so "abc " is accepted and "abc def" is refused.
  if (std::ranges::any_of(value, [](char c) { return static_cast<unsigned char>(c) <= ' '; })) {
    return "This value cannot contain spaces.";
  }
  return std::nullopt;
}

// Shared by the Google sign-in addresses and the cloud service addresses, so a change to the
// permitted form affects both cards.
Refusal googleAddress(std::string_view value) {
  return GoogleServiceSettings::isPermittedAddress(value) ? Refusal{} : Refusal{std::string(tokenAddressRefusal)};
}

// Used for the assistant address and the web search address alike; both must meet the assistant's
// own rule.
Refusal assistantAddress(std::string_view value) {
  if (AssistantServiceSettings::isPermittedAddress(value)) return std::nullopt;
  return "Use an https:// address without a query (http:// only to this computer).";
}

Refusal faviconService(std::string_view value) {
  // The check tries to make a real icon address for a sample host and accepts the value if that
  // succeeds. A service address is therefore judged by the code that builds icon addresses from
  // it, not by a second set of rules.
  if (FaviconAddress::make(value, "https://example.org").has_value()) return std::nullopt;
  return "Use an http:// or https:// address.";
}

Refusal placeSearch(std::string_view value) {
  if (Platform::PlaceSearch::isUsableEndpoint(value)) return std::nullopt;
  return "Use an https:// address without a query (http:// only to this computer).";
}

Refusal modelServer(std::string_view value) {
  if (Platform::LanguageModel::isAllowedAddress(value)) return std::nullopt;
  return "Use an address on this computer, such as http://127.0.0.1:11434.";
}

Refusal webDomain(std::string_view value) {
  if (ConsentText::isWebDomain(value)) return std::nullopt;
  return "Use a host name such as example.com, without https://.";
}

// The keys as their readers declare them, so an emptied field falls back to the same default.
constexpr auto googleClientID = Key::appStorage("google.clientID");
constexpr auto googleClientSecret = Key::appStorage("google.clientSecret");
// The default is given as a function, so its std::string is built when defaultValue() is called
// and the key itself can be constexpr. Reading it from a default-constructed GoogleServiceSettings
// keeps the address written in one place.
constexpr auto googleAuthorization =
    Key::appStorage("google.authorizationEndpoint", [] { return GoogleServiceSettings{}.authorizationEndpoint; });
constexpr auto googleToken = Key::appStorage("google.tokenEndpoint", [] { return GoogleServiceSettings{}.tokenEndpoint; });
constexpr auto googleCalendar =
    Key::appStorage("google.calendarAPIBaseURL", [] { return GoogleServiceSettings{}.calendarAPIBaseURL; });
constexpr auto googlePeople = Key::appStorage("google.peopleAPIBaseURL", [] { return GoogleServiceSettings{}.peopleAPIBaseURL; });
constexpr auto assistantService =
    Key::appStorage("assistantServiceURL", [] { return std::string(AssistantServiceSettings::defaultServiceURL); });
constexpr auto webSearchService = Key::appStorage("webSearchServiceURL");
constexpr auto cloudProject = Key::appStorage("cloud.projectID");
constexpr auto cloudApiKey = Key::appStorage("cloud.apiKey");
constexpr auto cloudBucket = Key::appStorage("cloud.storageBucket");
// The cloud defaults come from GoogleServiceInfo, not from GoogleServiceSettings, although both
// groups of addresses go through the same check.
constexpr auto cloudAuth = Key::appStorage("cloud.authURL", [] { return GoogleServiceInfo{}.authURL; });
constexpr auto cloudToken = Key::appStorage("cloud.tokenURL", [] { return GoogleServiceInfo{}.tokenURL; });
constexpr auto cloudDatabase = Key::appStorage("cloud.databaseURL", [] { return GoogleServiceInfo{}.databaseURL; });
constexpr auto cloudStorage = Key::appStorage("cloud.storageURL", [] { return GoogleServiceInfo{}.storageURL; });

}  // namespace

// Builds new cards on each call, so callers own the result. The titles, notes and labels are views
// of string literals and stay valid after the vector is gone; a title put together at run time
// would not.
std::vector<ServiceSettingsCard> ServiceSettingsCard::forPage(SettingsPage page) {
  // There is no default branch, and pages without cards are named one by one, so a compiler that
  // warns about unhandled enumerators points here when a page is added.
  switch (page) {
    case SettingsPage::general:
      return {{.title = "Link Icons",
               .note = "Each attached link's host is sent here.",
               .settings = {{SharedKeys::faviconServiceURL, "Icon service address", &faviconService}}},
              {.title = "Place Suggestions",
               .note = "What you type as a location is sent here.",
               .settings = {{placeSearchEndpoint, "Place search address", &placeSearch}}}};
    case SettingsPage::connections:
      // Keep to one card with a keyring item and one with a model status per page. The feature's
      // state has room for a single keyring item and status, and the view keeps a single pointer
      // to each of those rows.
      return {{.title = "Google Sign-In",
               .settings = {{googleClientID, "Client ID", &singleWord},
                            {googleClientSecret, "Client secret", &singleWord},
                            {googleAuthorization, "Authorization address", &googleAddress},
                            {googleToken, "Token address", &googleAddress},
                            {googleCalendar, "Calendar service address", &googleAddress},
                            {googlePeople, "People service address", &googleAddress}}},
              {.title = "Assistant",
               .settings = {{assistantService, "Assistant service address", &assistantAddress},
                            {webSearchService, "Web search address", &assistantAddress}},
               .keyringItem = AssistantServiceSettings::keychainItem},
              {.title = "Language Model on This Computer",
               .settings = {{OnDeviceModelKeys::onDeviceModelURL, "Server address", &modelServer},
                            {OnDeviceModelKeys::onDeviceModel, "Model", &singleWord}},
               .showsModelStatus = true}};
    case SettingsPage::dataAndSync:
      // The key names are what ties a row to its field: state, view and commit look each other up
      // by them, so two settings must not share a name, even on different pages.
      return {{.title = "Cloud Service",
               .settings = {{cloudProject, "Project ID", &singleWord},
                            {cloudApiKey, "API key", &singleWord},
                            {cloudBucket, "Storage bucket", &singleWord},
                            {cloudAuth, "Sign-in address", &googleAddress},
                            {cloudToken, "Token address", &googleAddress},
                            {cloudDatabase, "Database address", &googleAddress},
                            {cloudStorage, "File storage address", &googleAddress}}}};
    case SettingsPage::about:
      return {{.title = "Web Site", .settings = {{SharedKeys::webDomain, "Web domain", &webDomain}}}};
    case SettingsPage::profile:
    case SettingsPage::notifications:
    case SettingsPage::appearance:
    case SettingsPage::stats:
      return {};
  }
  // Reached only by a value outside the enumerators, which a cast could produce; it gets no cards.
  return {};
}

// Walks the pages in the order of allSettingsPages and returns the first match. A page that has
// cards but is absent from that list would show rows whose edits are never stored, because a
// commit looks its setting up here and stops when there is none.
std::optional<ServiceSetting> ServiceSettingsCard::setting(std::string_view name) {
  for (const SettingsPage page : allSettingsPages) {
    for (const ServiceSettingsCard& card : forPage(page)) {
      for (const ServiceSetting& setting : card.settings) {
        // Returned by value because the card it sits in is gone when the loop ends.
        if (setting.name() == name) return setting;
      }
    }
  }
  return std::nullopt;
}

}  // namespace Vorna
