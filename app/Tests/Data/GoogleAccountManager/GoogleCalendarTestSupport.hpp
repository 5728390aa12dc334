#pragma once

// What the tests of an account's Google Calendar calls share: the fake Google service named by
// VORNA_GOOGLE_SERVICE, two of its accounts stored as a finished sign-in leaves them (no browser),
// an event cache of the test's own, and the Calendar requests the fake saw.

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/SyncTokenStore.hpp"
#include "app/Sources/Data/Models/GoogleServiceSettings.hpp"
#include "app/Tests/Data/GoogleAccountManager/GoogleAccountTestSupport.hpp"
#include "platform/GoogleTestServer/GoogleTestCalendarService.hpp"
#include "platform/GoogleTestServer/GoogleTestServer.hpp"
#include "platform/OAuth/OAuthAuthState.hpp"

namespace Vorna::GoogleAccountTesting {

inline constexpr const char* ada = "ada@example.com";
inline constexpr const char* bob = "bob@example.com";

class GoogleCalendarTest : public GoogleAccountTest {
 protected:
  GoogleCalendarTest() {
    fake.addAccount({.email = ada, .sub = "1001", .grants = {}, .domainAccount = false});
    fake.addAccount({.email = bob, .sub = "1002", .grants = {}, .domainAccount = false});
    fake.calendar().addCalendar(ada, {.id = "", .summary = "Ada"}, true);
    fake.calendar().addCalendar(bob, {.id = "", .summary = "Bob"}, true);
    ::setenv("VORNA_GOOGLE_SERVICE", fake.baseURL().c_str(), 1);
    auto values = Platform::DependencyValues::processDefault();
    values.set<EventCacheManagerKey>(cache);
    values.set<SyncTokenStoreKey>(tokens);
    Platform::DependencyValues::setProcessDefault(values);
  }
  ~GoogleCalendarTest() override { ::unsetenv("VORNA_GOOGLE_SERVICE"); }

  // Stores the account as its sign-in would: tokens from the fake, the state that refreshes them.
  GoogleAccount signIn(const std::string& email) {
    const auto scopes = GoogleAccountManager::makeAuthorizationRequest().scopes;
    const Platform::Json reply = fake.grantTokens(email, scopes);
    const Platform::Date expiry = Platform::Date(seconds->load()).addingTimeInterval(reply["expires_in"].get<double>());
    Platform::OAuthAuthState state;
    state.clientID = std::string(GoogleServiceSettings::fakeClientID);
    state.scopes = scopes;
    state.refreshToken = reply["refresh_token"].get<std::string>();
    state.lastTokenResponse = Platform::OAuthTokenResponse{reply["access_token"].get<std::string>(), expiry,
                                                           reply["id_token"].get<std::string>(), state.refreshToken,
                                                           reply["scope"].get<std::string>(), "Bearer"};
    const std::string text = state.serialize();
    GoogleAccount account{email, *state.lastTokenResponse->accessToken, *state.refreshToken, expiry,
                          std::vector<std::uint8_t>(text.begin(), text.end()), ""};
    run(manager->upsertAccount(account));
    return account;
  }

  // The Calendar requests the fake answered, in order.
  std::vector<Platform::RecordedRequest> calendarRequests() const {
    std::vector<Platform::RecordedRequest> found;
    for (auto& request : fake.requests()) {
      if (request.path.starts_with("/calendar/v3/")) found.push_back(std::move(request));
    }
    return found;
  }
  // "GET /calendar/v3/..." of each Calendar request.
  std::vector<std::string> calendarCalls() const {
    std::vector<std::string> calls;
    for (const auto& request : calendarRequests()) calls.push_back(request.method + " " + request.path);
    return calls;
  }
  // Whose token each Calendar request carried.
  std::vector<std::string> callers() const {
    std::vector<std::string> emails;
    for (const auto& request : calendarRequests()) {
      const auto caller = fake.caller(request);
      emails.push_back(caller ? caller->email : "nobody");
    }
    return emails;
  }

  Platform::GoogleTestServer fake{Platform::GoogleTestServer::Options{
      .clientID = std::string(GoogleServiceSettings::fakeClientID), .clientSecret = {},
      .accessTokenLifetime = std::chrono::seconds(3600),
      .now = [seconds = seconds] { return Platform::Date(seconds->load()); }, .port = 0}};
  std::shared_ptr<EventCacheManager> cache = std::make_shared<EventCacheManager>();
  std::shared_ptr<SyncTokenStore> tokens = std::make_shared<SyncTokenStore>();
};

}  // namespace Vorna::GoogleAccountTesting
