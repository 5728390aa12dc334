/*
 * Tests account order and error ranking directly, then runs whole account searches over HTTP
 * against a fake People service on a local test server. In the fixture, signIn stores a caller
 * under a new token, the search sends that token, and the route handler looks the caller up again
 * to decide what the service may show. The server records its requests, which lets the tests check
 * what was asked and in which order as well as what came back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/GooglePeopleControl/GooglePeopleControl.hpp"
#include "platform/GoogleTestServer/GoogleTestPeopleService.hpp"
#include "platform/GoogleTestServer/GoogleTestScopes.hpp"
#include "platform/GoogleTestServer/GoogleTestServer.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/HttpTestServer/AwaitBlocking.hpp"
#include "platform/HttpTestServer/HttpTestServer.hpp"

namespace Vorna {
namespace {

using Code = GooglePeopleError::Code;

TEST(GooglePeopleControl, AccountsAreAskedPreferredFirstEachOnce) {
  struct Row {
    const char* name;
    std::string preferred;
    std::vector<std::string> stored;
    std::vector<std::string> expected;
  };
  const std::vector<Row> rows{
      {"no accounts", " ", {}, {}},
      {"a preferred one nobody stores", "me@x.com", {}, {"me@x.com"}},
      {"preferred listed second goes first", "b@x.com", {"a@x.com", "b@x.com"}, {"b@x.com", "a@x.com"}},
      {"case variants once, as first written", "", {"Ann@X.com", "ann@x.com ", "bo@x.com"}, {"Ann@X.com", "bo@x.com"}},
      {"preferred spelled otherwise is kept as given", " A@x.com", {"a@x.com"}, {" A@x.com"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(GooglePeopleControl::orderedAccountEmails(row.preferred, row.stored), row.expected);
  }
}

// A missing scope outranks unauthorized, which outranks a failed request, wherever they stand in
// the list. Among equals the first is kept: 500 then 404 gives 500.
TEST(GooglePeopleControl, ErrorsAreRankedAndOnlySomeRefusalsAskAgain) {
  const auto failed = GooglePeopleError::requestFailed;
  const GooglePeopleError scope(Code::missingScope);
  const GooglePeopleError unauthorized(Code::unauthorized);
  EXPECT_EQ(GooglePeopleControl::representativeError({}), std::nullopt);
  EXPECT_EQ(GooglePeopleControl::representativeError({failed(500), unauthorized, scope, failed(404)}), scope);
  EXPECT_EQ(GooglePeopleControl::representativeError({failed(500), unauthorized}), unauthorized);
  EXPECT_EQ(GooglePeopleControl::representativeError({failed(500), failed(404)}), failed(500));
  // Only these statuses permit a second try with another form of the request. Authorization
  // failures, server errors and undecodable replies do not.
  for (const int status : {400, 404, 405, 415}) EXPECT_TRUE(GooglePeopleControl::allowsAlternateRequest(failed(status)));
  for (const auto& error : {failed(401), failed(403), failed(500), scope, GooglePeopleError(Code::invalidResponse)}) {
    EXPECT_FALSE(GooglePeopleControl::allowsAlternateRequest(error));
  }
}

// The People part of the fake on a test server; each token names its caller.
class GooglePeopleSearchTest : public ::testing::Test {
 protected:
  // The three seeded people are all called Grace and sit in three different sources, so one query
  // shows whether each source was asked. The directory entry hangs on the domain example.com,
  // which is also the domain of ada's address.
  GooglePeopleSearchTest() {
    server.routePrefix("/v1", [this](const Platform::RecordedRequest& request) {
      const auto caller = callerOf(request);
      return caller ? people.answer(request, *caller) : Platform::GoogleTestServer::unauthorized();
    });
    people.addContact(ada, {"Grace Hopper", "grace@example.com", "https://photos.invalid/grace.png"});
    people.addOtherContact(ada, {"Grace Murray", "gmurray@example.com", ""});
    people.addDirectoryPerson("example.com", {"Grace Dijkstra", "gd@example.com", ""});
  }

  // Gives nothing for a missing header, another scheme or a token that was never issued, and the
  // route then answers unauthorized. "Bearer " is seven characters long, hence substr(7). The lock
  // is held until the caller has been copied into the result, because the map is shared between
  // the request handler and the test.
  std::optional<Platform::GoogleTestCaller> callerOf(const Platform::RecordedRequest& request) {
    const std::string header = request.header("Authorization").value_or("");
    const std::lock_guard lock(mutex);
    const auto found = header.starts_with("Bearer ") ? tokens.find(header.substr(7)) : tokens.end();
    if (found == tokens.end()) return std::nullopt;
    return found->second;
  }

  Platform::OAuthAuthorizer signIn(const std::string& email, const std::vector<std::string>& scopes, bool domain) {
    Platform::GoogleTestCaller caller{email, {}, domain};
    for (const auto& name : scopes) caller.scopes.push_back(Platform::GoogleTestScopes::named(name));
    const std::lock_guard lock(mutex);
    // The map only grows, so its size makes a fresh token: "token-0", then "token-1". Reading the
    // size and inserting under the same lock keeps two sign-ins from getting the same one.
    const std::string token = "token-" + std::to_string(tokens.size());
    tokens[token] = caller;
    return Platform::OAuthAuthorizer(token);
  }

  GooglePeopleControl::AccountSearchResult search(const std::string& email, const Platform::OAuthAuthorizer& authorizer,
                                                  const std::string& query) {
    return Platform::Testing::awaitBlocking(control.searchAccount(email, authorizer, query, 8));
  }

  // The requests after the first `skip`, as "METHOD path sources-spelling query".
  std::vector<std::string> sent(std::size_t skip = 0) const {
    std::vector<std::string> lines;
    const auto requests = server.requests();
    for (std::size_t i = skip; i < requests.size(); ++i) {
      const auto& request = requests[i];
      std::string line = request.method + " " + request.path;
      if (request.query.contains("sources[]")) line += " sources[]";
      if (request.query.contains("sources")) line += " sources";
      const auto query = request.query.find("query");
      // A request without the parameter shows '-' and one with an empty value shows ''. The
      // difference matters because warm-up requests carry an empty query.
      line += " '" + (query != request.query.end() ? query->second : std::string("-")) + "'";
      lines.push_back(line);
    }
    return lines;
  }

  static constexpr const char* ada = "ada@example.com";
  const std::vector<std::string> allScopes{"contacts.readonly", "contacts.other.readonly", "directory.readonly"};
  Platform::GoogleTestPeopleService people;
  Platform::HttpTestServer server;
  Platform::HttpClient http;
  // Initialised from http and server, so it must be declared after both. The last character of the
  // URL is cut to leave a base address without its closing slash.
  GooglePeopleControl control{http, server.url("/").substr(0, server.url("/").size() - 1)};
  std::mutex mutex;
  std::map<std::string, Platform::GoogleTestCaller> tokens;
};

// The directory is asked twice, once per spelling, yet the result carries no error: a refused
// first spelling is not reported when the second one is answered. The query " grace " goes out
// trimmed.
TEST_F(GooglePeopleSearchTest, AColdAccountIsWokenOnceThenEverySourceAnswers) {
  people.setCold(ada);
  const auto authorizer = signIn(ada, allScopes, true);
  const auto first = search(ada, authorizer, " grace ");
  EXPECT_TRUE(first.succeeded);
  EXPECT_TRUE(first.errors.empty());
  // People without a photo of their own come with Google's default picture.
  std::vector<std::string> found;
  // Merging sorts by name, so the expected list does not depend on which of the concurrent
  // searches finished first.
  for (const auto& person : GooglePeopleControl::mergeSuggestions(first.suggestions)) {
    found.push_back(person.displayName + " <" + person.email + ">");
    if (person.email == "grace@example.com") EXPECT_EQ(person.photoURL, "https://photos.invalid/grace.png");
  }
  EXPECT_EQ(found, (std::vector<std::string>{"Grace Dijkstra <gd@example.com>", "Grace Hopper <grace@example.com>",
                                             "Grace Murray <gmurray@example.com>"}));
  // The warm-up comes first; the three searches then run at once, the directory's "sources[]"
  // spelling before its "sources" one.
  const auto lines = sent();
  // Six is two warm-ups, one search in each contact source and two directory requests. This has to
  // be an ASSERT, since the iterators below step two lines in and would run past the end of a
  // shorter list.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(std::vector(lines.begin(), lines.begin() + 2),
            (std::vector<std::string>{"GET /v1/people:searchContacts ''", "GET /v1/otherContacts:search ''"}));
  std::vector<std::string> searches(lines.begin() + 2, lines.end());
  const auto bracketed = std::ranges::find(searches, "GET /v1/people:searchDirectoryPeople sources[] 'grace'");
  const auto plain = std::ranges::find(searches, "GET /v1/people:searchDirectoryPeople sources 'grace'");
  // Must run before the sort, while positions still reflect arrival. If the plain spelling were
  // missing, its iterator would be the end and this check would pass; the full comparison below
  // catches that case.
  EXPECT_LT(bracketed, plain);
  std::ranges::sort(searches);
  EXPECT_EQ(searches, (std::vector<std::string>{"GET /v1/otherContacts:search 'grace'",
                                                "GET /v1/people:searchContacts 'grace'",
                                                "GET /v1/people:searchDirectoryPeople sources 'grace'",
                                                "GET /v1/people:searchDirectoryPeople sources[] 'grace'"}));

  // The address is written with other case and a leading space on purpose: the memory of warmed
  // accounts must go by the normalised address. Four requests are the earlier six without the two
  // warm-ups.
  const std::size_t before = server.requests().size();
  (void)search(" ADA@example.com", authorizer, "hopper");
  EXPECT_EQ(sent(before).size(), 4u) << "no second warm-up for the same account";
}

// Each source that refuses adds one error, and succeeded turns false only in the rows where all
// three refuse. The consumer account loses just the directory, so it still succeeds and returns
// its contact beside the error.
TEST_F(GooglePeopleSearchTest, RefusalsBecomeErrorsOfTheSearchesThatMetThem) {
  struct Row {
    const char* name;
    std::vector<std::string> scopes;
    bool domain;
    bool signedIn;
    bool succeeded;
    std::vector<Code> errors;
  };
  const std::vector<Row> rows{
      {"a consumer account has no directory", {"contacts.readonly", "contacts.other.readonly", "directory.readonly"}, false,
       true, true, {Code::requestFailed}},
      {"missing scopes", {"calendar"}, true, true, false, {Code::missingScope, Code::missingScope, Code::missingScope}},
      {"a token the service does not know", {}, true, false, false, {Code::unauthorized, Code::unauthorized, Code::unauthorized}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Gives u0, u1 and u2, as the first two rows each add a token after this line. A separate
    // account per row keeps contacts and warm-ups from carrying over.
    const std::string email = std::string("u") + std::to_string(tokens.size()) + "@example.com";
    people.addContact(email, {"Grace Hopper", "grace@example.com", ""});
    // Issued tokens start with "token-", so "unknown" is never in the map and its requests are
    // answered as unauthorized.
    const auto authorizer = row.signedIn ? signIn(email, row.scopes, row.domain) : Platform::OAuthAuthorizer("unknown");
    const auto result = search(email, authorizer, "grace");
    EXPECT_EQ(result.succeeded, row.succeeded);
    std::vector<Code> codes;
    for (const auto& error : result.errors) codes.push_back(error.code());
    EXPECT_EQ(codes, row.errors);
    if (row.succeeded) EXPECT_EQ(result.suggestions.size(), 1u);
  }
}

}  // namespace
}  // namespace Vorna
