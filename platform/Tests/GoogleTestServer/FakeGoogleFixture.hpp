/*
 * Provides the shared ground for tests against the fake Google services: Calendar and People
 * answer on a plain test server, and requests reach Calendar through the real client. signIn
 * creates a token and notes its caller; a request's bearer header leads back through callerOf to
 * that caller, whose scopes and address the service then judges. Helpers run queries, catch their
 * errors and follow page tokens. A separate function, signInThroughFake, goes through the OAuth
 * exchange of the complete fake server instead.
 */
#pragma once

#include <gmock/gmock.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Base/Json.hpp"
#include "platform/GoogleApi/ApiError.hpp"
#include "platform/GoogleApi/CalendarClient.hpp"
#include "platform/GoogleApi/CalendarListPage.hpp"
#include "platform/GoogleApi/Colors.hpp"
#include "platform/GoogleApi/DateTimeText.hpp"
#include "platform/GoogleApi/EventsPage.hpp"
#include "platform/GoogleTestServer/GoogleTestCalendarService.hpp"
#include "platform/GoogleTestServer/GoogleTestPeopleService.hpp"
#include "platform/GoogleTestServer/GoogleTestScopes.hpp"
#include "platform/GoogleTestServer/GoogleTestServer.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/HttpTestServer/AwaitBlocking.hpp"
#include "platform/HttpTestServer/HttpTestServer.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/OAuth/OAuthAuthorizer.hpp"
#include "platform/OAuth/OAuthClient.hpp"
#include "platform/OAuth/SelfFetchingOpener.hpp"
#include "platform/Tests/OAuth/OAuthTestSupport.hpp"

namespace Platform::Testing {

// The account most tests sign in as.
inline constexpr const char* ada = "ada@example.com";

// The Calendar and People parts of the fake on a plain test server, each token of `tokens` naming
// its caller, reached through the real Calendar client.
struct FakeGoogleFixture : ::testing::Test {
  Date now{819016200.0};  // 2026-12-15T08:30:00Z
  // The service asks for the time through the lambda, so a test that assigns now moves the
  // service's clock as well.
  GoogleTestCalendarService calendar{[this] { return now; }};
  GoogleTestPeopleService people;
  HttpTestServer server;
  HttpClient http;
  GoogleApi::CalendarClient client{http, server.url("/calendar/v3")};
  // Guards tokens, which the server's handlers look up while a test may be adding another sign-in.
  std::mutex mutex;
  std::map<std::string, GoogleTestCaller> tokens;

  FakeGoogleFixture() {
    // A request without a known token is turned away here and does not reach the service, so the
    // services can count on having a caller.
    server.routePrefix("/calendar/v3", [this](const RecordedRequest& request) {
      const auto caller = callerOf(request);
      return caller ? calendar.answer(request, *caller) : GoogleTestServer::unauthorized();
    });
    server.routePrefix("/v1", [this](const RecordedRequest& request) {
      const auto caller = callerOf(request);
      return caller ? people.answer(request, *caller) : GoogleTestServer::unauthorized();
    });
  }

  // Finds the caller by what follows "Bearer ", whose length is the 7 cut off. A missing header
  // counts as an empty one and finds nobody. The caller is returned as a copy, so it can be used
  // after the lock is released.
  std::optional<GoogleTestCaller> callerOf(const RecordedRequest& request) {
    const std::string header = request.header("Authorization").value_or("");
    const std::lock_guard lock(mutex);
    const auto found = header.starts_with("Bearer ") ? tokens.find(header.substr(7)) : tokens.end();
    if (found == tokens.end())
      return std::nullopt;
    return found->second;
  }

  OAuthAuthorizer signIn(const std::string& email,
                         std::vector<std::string> scopeNames = {"calendar"},
                         bool domainAccount = false) {
    GoogleTestCaller caller{email, {}, domainAccount};
    for (const auto& name : scopeNames)
      caller.scopes.push_back(GoogleTestScopes::named(name));
    const std::string token = "token-" + std::to_string(tokens.size()) + "-" + email;
    const std::lock_guard lock(mutex);
    tokens[token] = caller;
    return OAuthAuthorizer(token);
  }

  // With several sign-ins of one account, this gives the token that sorts first in the map.
  // Without any, it gives an empty text.
  std::string tokenFor(const std::string& email) {
    const std::lock_guard lock(mutex);
    for (const auto& [token, caller] : tokens) {
      if (caller.email == email)
        return token;
    }
    return {};
  }

  Json run(const GoogleApi::Query& query, const OAuthAuthorizer& authorizer) {
    return awaitBlocking(client.execute(query, authorizer));
  }

  // Lets exceptions other than ApiError through. If the query succeeds, the test is marked as
  // failed and a placeholder with code 0 is returned to keep the comparisons after it running.
  GoogleApi::ApiError failure(const GoogleApi::Query& query, const OAuthAuthorizer& authorizer) {
    try {
      (void)run(query, authorizer);
    } catch (const GoogleApi::ApiError& error) {
      return error;
    }
    ADD_FAILURE() << "no ApiError";
    return GoogleApi::ApiError(GoogleApi::ApiError::Kind::status, 0, {}, {});
  }

  // Every page of a listing, following the page tokens.
  std::vector<GoogleApi::EventsPage> pages(const std::string& calendarID,
                                           GoogleApi::EventsListParameters parameters,
                                           const OAuthAuthorizer& authorizer) {
    std::vector<GoogleApi::EventsPage> result;
    // The first request goes out with the caller's own parameters, and then the page token of the
    // last reply is put into the local copy until a reply has none. The result therefore holds at
    // least one page.
    do {
      result.push_back(GoogleApi::EventsPage::decode(
          run(GoogleApi::Query::eventsList(calendarID, parameters), authorizer)));
      parameters.pageToken = result.back().nextPageToken();
    } while (parameters.pageToken);
    return result;
  }

  // id, or "id cancelled", of every item of every page.
  std::vector<std::string> listedIds(const std::string& calendarID,
                                     const GoogleApi::EventsListParameters& parameters,
                                     const OAuthAuthorizer& authorizer) {
    std::vector<std::string> ids;
    for (const auto& page : pages(calendarID, parameters, authorizer)) {
      for (const auto& event : page.items()) {
        // An event without an id shows as "?", so that it still takes its place in the list.
        ids.push_back(event.id().value_or("?") +
                      (event.status() == "cancelled" ? " cancelled" : ""));
      }
    }
    return ids;
  }
};

// A sign-in of `email` against the whole fake, through the real listener and a self-fetching
// browser; the fake's client has the id "vorna-fake-google" and no secret.
inline OAuthAuthorizer signInThroughFake(GoogleTestServer& fake, HttpClient& http, const std::string& email,
                                         std::vector<std::string> scopes) {
  const OAuthClient client({fake.authorizationEndpoint(), fake.tokenEndpoint(), "vorna-fake-google", ""}, http,
                           std::make_shared<TestClock>(), [&fake] { return fake.now(); });
  // The login_hint tells the fake which of its accounts signs in, since no person is there to
  // choose.
  const AuthorizationRequest request{std::move(scopes), {{"login_hint", email}}};
  // Waits for the sign-in to end, so the local client is not destroyed while it is still running.
  return OAuthAuthorizer::from(finish(client.authorize(request, SelfFetchingOpener{}).result()));
}

// The bounds carry no time zone; tests that need one, as a series does, add it to the result.
inline Json timedEvent(const std::string& id, const std::string& start, const std::string& end,
                       const std::string& summary = "Meeting") {
  return Json{{"id", id},
              {"summary", summary},
              {"start", Json{{"dateTime", start}}},
              {"end", Json{{"dateTime", end}}}};
}

}  // namespace Platform::Testing
