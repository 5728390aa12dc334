/*
 * Joins sign-in and Calendar access from end to end: a token obtained from the fake's OAuth
 * endpoints is used to list events from the same fake. The constructor seeds one account with one
 * calendar and one event, signIn runs the authorization, and list sends the token through the real
 * CalendarClient. The test then makes the fake fail on purpose, to see how such replies reach a
 * caller.
 */
#include <gmock/gmock.h>

#include "platform/GoogleApi/ApiError.hpp"
#include "platform/GoogleApi/CalendarClient.hpp"
#include "platform/GoogleApi/EventsPage.hpp"
#include "platform/GoogleTestServer/GoogleTestCalendarService.hpp"
#include "platform/GoogleTestServer/GoogleTestServer.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Tests/GoogleTestServer/FakeGoogleFixture.hpp"

namespace Platform::GoogleApi {
namespace {

using namespace std::chrono_literals;
using Testing::finish;

// Signs in against the whole fake through the real listener, then lists with the token it gave.
struct SignInToList : ::testing::Test {
  // Declared before fake, whose clock reads it through a captured this, so that it exists first
  // and is destroyed last. It is atomic because the server may ask for the time from a thread of
  // its own.
  std::atomic<double> now{819016200.0};
  GoogleTestServer fake{GoogleTestServer::Options{.clientID = "vorna-fake-google",
                                                  .clientSecret = {},
                                                  .accessTokenLifetime = 3600s,
                                                  .now = [this] { return Date(now.load()); },
                                                  .port = 0}};
  HttpClient http;
  // Port 0 lets the system pick a free port, so the address is known once fake is running and is
  // asked for here.
  CalendarClient calendar{http, fake.baseURL() + "/calendar/v3"};

  SignInToList() {
    fake.addAccount({.email = "ada@example.com", .sub = "1", .grants = {}, .domainAccount = false});
    fake.calendar().addCalendar("ada@example.com", {.id = "", .summary = "Ada"}, true);
    fake.calendar().addEvent("ada@example.com",
                             Json{{"id", "plan"},
                                  {"summary", "Plan"},
                                  {"start", Json{{"dateTime", "2026-12-15T09:00:00Z"}}},
                                  {"end", Json{{"dateTime", "2026-12-15T10:00:00Z"}}}});
  }

  OAuthAuthorizer signIn() {
    return Testing::signInThroughFake(fake, http, "ada@example.com", {"https://www.googleapis.com/auth/calendar"});
  }

  Json list(const OAuthAuthorizer& authorizer) {
    return finish(calendar.execute(Query::eventsList("primary", {}), authorizer));
  }
};

TEST_F(SignInToList, ListsWithTheTokenOfTheSignIn) {
  const OAuthAuthorizer authorizer = signIn();
  const EventsPage page = EventsPage::decode(list(authorizer));
  ASSERT_EQ(page.items().size(), 1U);
  EXPECT_EQ(page.items().front().summary(), "Plan");

  // The two faults are used up in the order they were added, one to a request: the first listing
  // gets the 429, the second the wrong kind, and the third succeeds again.
  fake.fault("/calendar/v3/calendars/primary/events", GoogleTestFault::withStatus(429));
  fake.fault("/calendar/v3/calendars/primary/events", GoogleTestFault::wrongKind());
  // Returns nothing when the listing succeeds. Each call sends a new request, so the number of
  // calls below has to match the faults.
  const auto failure = [&]() -> std::optional<ApiError> {
    try {
      (void)list(authorizer);
    } catch (const ApiError& error) {
      return error;
    }
    return std::nullopt;
  };
  EXPECT_EQ(failure()->code(), 429);
  EXPECT_EQ(failure()->kind(), ApiError::Kind::unexpectedReply);
  EXPECT_FALSE(failure());

  // The authorizer still presents the token from the sign-in, which the fake now answers with 401.
  fake.expireAccessTokens();
  EXPECT_EQ(failure()->code(), 401);
}

}  // namespace
}  // namespace Platform::GoogleApi
