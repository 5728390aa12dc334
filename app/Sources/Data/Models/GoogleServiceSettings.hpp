#pragma once

// Where the Google sign-in, Calendar and People requests go, and as which OAuth client: the
// app-storage settings "google.clientID", "google.clientSecret", "google.authorizationEndpoint",
// "google.tokenEndpoint", "google.calendarAPIBaseURL" and "google.peopleAPIBaseURL" (settings.json
// in the data folder) over the defaults below. No client is built into the program: the client id
// is empty until the settings name one. A bearer token goes only to https addresses or to http on
// this computer (127.0.0.1, localhost, [::1]).
//
// VORNA_GOOGLE_SERVICE=http://127.0.0.1:<port> points every address at a local fake service for
// that run (client "vorna-fake-google", no secret), writing nothing; a value that is not a loopback
// address is refused with one line on standard error and the settings hold.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vorna {

struct GoogleServiceSettings {
  static constexpr std::string_view fakeServiceVariable = "VORNA_GOOGLE_SERVICE";
  static constexpr std::string_view fakeClientID = "vorna-fake-google";

  std::string clientID;
  std::string clientSecret;  // a desktop client's; optional and sent when set
  std::string authorizationEndpoint = "https://accounts.google.com/o/oauth2/v2/auth";
  std::string tokenEndpoint = "https://oauth2.googleapis.com/token";
  std::string calendarAPIBaseURL = "https://www.googleapis.com/calendar/v3";
  std::string peopleAPIBaseURL = "https://people.googleapis.com";
  bool fakeService = false;

  bool operator==(const GoogleServiceSettings&) const = default;

  // The fake service when VORNA_GOOGLE_SERVICE names a loopback address, else the settings.
  static GoogleServiceSettings current();
  // Every address below `baseURL` as the fake service serves them; none unless it is loopback.
  static std::optional<GoogleServiceSettings> forFakeService(std::string_view baseURL);
  // An address a bearer token may go to: https with a host, or http to a loopback host.
  static bool isPermittedAddress(std::string_view url);
  // A local fake service's base address, without a closing "/": http or https to a loopback host,
  // with no query or fragment; nothing for any other text.
  static std::optional<std::string> loopbackBase(std::string_view url);

  // The settings keys that are missing (the client id, an empty address) or refused (an address
  // a token may not go to), in the order above; empty when Google can be used.
  std::vector<std::string> missingSettings() const;
  bool isConfigured() const { return missingSettings().empty(); }
  // This run's accounts belong to the local fake service and are kept apart from real ones.
  bool isFakeService() const { return fakeService; }
};

}  // namespace Vorna
