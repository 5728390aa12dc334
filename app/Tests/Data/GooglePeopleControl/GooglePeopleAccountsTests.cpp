/*
 * Checks how the people search works across several signed-in accounts: which requests go out, how
 * answers are merged, sorted and cut, and which error remains when nobody answers. The fixture
 * seeds a Workspace account and a consumer account on a fake Google server, and `signIn` stores
 * them through the account manager, from which the control gets its tokens. Most tests note the
 * length of the server's request log, run a search and read the log from there on, so sign-in
 * traffic and earlier searches stay out of the counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePeopleControl.hpp"
#include "app/Tests/Data/GoogleAccountManager/GoogleAccountTestSupport.hpp"
#include "platform/GoogleTestServer/GoogleTestPeopleService.hpp"
#include "platform/GoogleTestServer/GoogleTestScopes.hpp"
#include "platform/GoogleTestServer/GoogleTestServer.hpp"
#include "platform/HttpTestServer/AwaitBlocking.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {
namespace {

using Code = GooglePeopleError::Code;
using Platform::GoogleTestScopes;

// Local calendars that ignore the account addresses they are given.
class QuietCalendars final : public AppleCalendarControl {
 public:
  QuietCalendars() : AppleCalendarControl(false) {}
  using AppleCalendarControl::refreshOwnerAddresses;
  Platform::Async<void> refreshOwnerAddresses(std::vector<std::string>) const override { co_return; }
};

// Accounts signed in through the manager against the whole fake service (named by
// VORNA_GOOGLE_SERVICE), searched by the program's own control, which reads the People API
// address from the settings and each account's token from the manager.
class GooglePeopleAccountsTest : public GoogleAccountTesting::GoogleAccountTest {
 protected:
  GooglePeopleAccountsTest() {
    ::setenv("VORNA_GOOGLE_SERVICE", fake.baseURL().c_str(), 1);
    auto values = Platform::DependencyValues::processDefault();
    values.set<AppleCalendarControlKey>(std::make_shared<QuietCalendars>());
    // The control has to use the same manager the tests sign in with, or it would find no
    // accounts.
    values.set<GoogleAccountManagerKey>(manager);
    Platform::DependencyValues::setProcessDefault(values);
    fake.people().addContact(ada, {"Grace Hopper", "grace@example.com", "https://photos.invalid/grace.png"});
    fake.people().addOtherContact(ada, {"Grace Murray", "gmurray@example.com", ""});
    // Belongs to the domain, not to an account, so it can be found through Ada's account but not
    // through the consumer one.
    fake.people().addDirectoryPerson("example.com", {"Grace Dijkstra", "gd@example.com", ""});
    // Has the address of Ada's Grace Hopper in other capitals and no name, so the merge has to
    // ignore case and choose the fuller entry.
    fake.people().addContact(bo, {"", "Grace@Example.com", ""});
    fake.people().addContact(bo, {"Grace Kelly", "kelly@home.test", ""});
  }
  // Keeps the address of this fixture's server from leaking into later tests in the same process.
  ~GooglePeopleAccountsTest() override { ::unsetenv("VORNA_GOOGLE_SERVICE"); }

  // Signs the account in (granting `grants`, every scope asked when none) and stores it.
  void signIn(const std::string& email, bool domain, std::optional<std::vector<std::string>> grants = std::nullopt) {
    // Callers pass short names such as "calendar", and each is replaced in place by what
    // `GoogleTestScopes::named` returns for it.
    if (grants) {
      for (auto& scope : *grants) scope = GoogleTestScopes::named(scope);
    }
    fake.addAccount({.email = email, .sub = {}, .grants = std::move(grants), .domainAccount = domain});
    // Says which account answers the consent, so it has to be set before the sign-in starts.
    fake.setConsent({.email = email});
    (void)run(manager->authenticateNewAccount());
  }

  // Keeps the order of the result, so comparing these lines checks the sorting as well as the
  // people.
  std::vector<std::string> names(const std::vector<GooglePersonSuggestion>& people) {
    std::vector<std::string> found;
    for (const auto& person : people) found.push_back(person.displayName + " <" + person.email + ">");
    return found;
  }

  // The People requests after the first `skip`, as "who METHOD path 'query'".
  std::vector<std::string> peopleRequests(std::size_t skip = 0) {
    std::vector<std::string> lines;
    const auto requests = fake.requests();
    for (std::size_t i = skip; i < requests.size(); ++i) {
      const auto& request = requests[i];
      // Leaves out the sign-in and token requests, which go to other paths of the same server.
      if (!request.path.starts_with("/v1/")) continue;
      // Resolves the bearer token to its account. A request without a recognised token is listed
      // as "nobody", which a test can then count.
      const auto who = fake.caller(request);
      // A missing `query` prints as '-' and an empty one as ''. The empty form is how the tests
      // recognise warm-up requests.
      const auto query = request.query.find("query");
      lines.push_back((who ? who->email : std::string("nobody")) + " " + request.method + " " + request.path + " '" +
                      (query != request.query.end() ? query->second : std::string("-")) + "'");
    }
    return lines;
  }

  template <class T>
  std::optional<Code> peopleFailure(Platform::Async<T> op) {
    // A null result becomes an empty optional, so a search that did not fail as expected shows up
    // as a failed comparison and not as a null dereference.
    const auto error = failure<GooglePeopleError>(std::move(op));
    return error ? std::optional(error->code()) : std::nullopt;
  }

  static constexpr const char* ada = "ada@example.com";  // a Workspace account of example.com
  static constexpr const char* bo = "bo@home.test";       // a consumer account
  Platform::GoogleTestServer fake{Platform::GoogleTestServer::Options{
      .clientID = "vorna-fake-google", .clientSecret = {}, .accessTokenLifetime = std::chrono::seconds(3600),
      .now = [seconds = seconds] { return Platform::Date(seconds->load()); }, .port = 0}};
  // GoogleTest builds a new fixture for each test, so each one starts with a control of its own.
  std::shared_ptr<GooglePeopleControl> control = std::make_shared<GooglePeopleControl>();
};

TEST_F(GooglePeopleAccountsTest, EveryAccountIsAskedWithItsOwnTokenAndTheirPeopleAreMerged) {
  signIn(ada, true);
  signIn(bo, false);
  const std::size_t before = fake.requests().size();

  // The query is sent without its spaces: the requests checked below carry 'grace'.
  const auto found = run(control->searchPeople("", " grace ", 8));
  // bo's nameless "Grace@Example.com" is ada's Grace Hopper, whose entry wins with its name and
  // photo whichever account answered first. The consumer account has no directory, which does
  // not fail its search.
  EXPECT_EQ(names(found), (std::vector<std::string>{"Grace Dijkstra <gd@example.com>", "Grace Hopper <grace@example.com>",
                                                    "Grace Kelly <kelly@home.test>", "Grace Murray <gmurray@example.com>"}));
  EXPECT_EQ(found.at(1).photoURL, "https://photos.invalid/grace.png");

  // Each account: the warm-up first, then its three searches with the directory's alternate
  // spelling; every request carries that account's token.
  auto sent = peopleRequests(before);
  // The two accounts' requests may be mixed in the log, so they are separated by address before
  // anything is said about their order.
  for (const char* email : {ada, bo}) {
    SCOPED_TRACE(email);
    std::vector<std::string> own;
    for (const auto& line : sent) {
      if (line.starts_with(std::string(email) + " ")) own.push_back(line.substr(std::string(email).size() + 1));
    }
    // Two warm-up requests plus four searches, the directory being asked twice. This has to stop
    // the test on a mismatch, because the next lines step two places into the list.
    ASSERT_EQ(own.size(), 6u) << ::testing::PrintToString(sent);
    EXPECT_EQ(std::vector(own.begin(), own.begin() + 2),
              (std::vector<std::string>{"GET /v1/people:searchContacts ''", "GET /v1/otherContacts:search ''"}));
    std::vector<std::string> searches(own.begin() + 2, own.end());
    // The warm-up is compared in order, but the searches may arrive in any order and are sorted
    // first.
    std::ranges::sort(searches);
    EXPECT_EQ(searches, (std::vector<std::string>{"GET /v1/otherContacts:search 'grace'",
                                                  "GET /v1/people:searchContacts 'grace'",
                                                  "GET /v1/people:searchDirectoryPeople 'grace'",
                                                  "GET /v1/people:searchDirectoryPeople 'grace'"}));
  }
  EXPECT_EQ(std::ranges::count_if(sent, [](const auto& line) { return line.starts_with("nobody"); }), 0);

  SCOPED_TRACE("a later search wakes no account again, and the preferred one narrows nothing");
  const std::size_t again = fake.requests().size();
  EXPECT_EQ(names(run(control->searchPeople(bo, "kelly", 8))), std::vector<std::string>{"Grace Kelly <kelly@home.test>"});
  // Two accounts with four searches each. A repeated warm-up would raise the number, and asking
  // only the preferred account would halve it.
  EXPECT_EQ(peopleRequests(again).size(), 8u);
}

TEST_F(GooglePeopleAccountsTest, ASearchThatFoundNothingAnywhereSaysWhy) {
  SCOPED_TRACE("no account to ask");
  // A preferred address of blanks counts as none, so with nothing stored there is nobody to ask.
  EXPECT_EQ(peopleFailure(control->searchPeople(" ", "grace", 8)), Code::accountNotFound);
  SCOPED_TRACE("a preferred address nobody stored has no token");
  // A preferred address that is not stored is still tried, which is why the error is about its
  // credentials and not about a missing account.
  EXPECT_EQ(peopleFailure(control->searchPeople("someone@else.test", "grace", 8)), Code::unauthorized);

  SCOPED_TRACE("an account that granted no contacts scope");
  signIn(ada, true, std::vector<std::string>{"calendar", "userinfo.email"});
  EXPECT_EQ(peopleFailure(control->searchPeople("", "grace", 8)), Code::missingScope);
  // Two accounts fail here in different ways, Ada for her scopes and the preferred address for its
  // token, and one error has to stand for both.
  EXPECT_EQ(peopleFailure(control->searchPeople("someone@else.test", "grace", 8)), Code::missingScope)
      << "a missing scope outranks bad credentials";

  SCOPED_TRACE("another account that answers, finding nobody, makes the search succeed");
  signIn(bo, false);
  // Ada still fails for her missing scope, but one account that answers is enough. An empty list
  // then means that nobody was found.
  EXPECT_EQ(run(control->searchPeople("", "nobody-here", 8)), std::vector<GooglePersonSuggestion>{});

  SCOPED_TRACE("a blank query reads no account, even from a locked keyring");
  // Reading the stored accounts cannot work from here on, so the blank query below has to return
  // before it needs them.
  keychain->setState(Platform::InMemoryKeychain::State::locked);
  const std::size_t before = fake.requests().size();
  EXPECT_EQ(run(control->searchPeople("", " \n", 8)), std::vector<GooglePersonSuggestion>{});
  EXPECT_EQ(fake.requests().size(), before);
  SCOPED_TRACE("a locked keyring with a preferred address: that address is still asked, and refused");
  // The account list cannot be read, but the preferred address is known from the call itself. Its
  // token is out of reach too, hence the refusal, although the same account answered before the
  // lock.
  EXPECT_EQ(peopleFailure(control->searchPeople(bo, "grace", 8)), Code::unauthorized);
}

TEST_F(GooglePeopleAccountsTest, TheLimitKeepsTheFirstInOrderAndProfilesAreLookedUpOncePerAddress) {
  // Fourteen people in all, none more in one source than a page holds.
  for (const char letter : std::string("FEDCBA")) {
    // Both loops add the letters backwards, so the sorted result cannot come from the order of
    // insertion. Bo then has eight contacts, counting the two from the fixture, and six other
    // contacts.
    fake.people().addContact(bo, {std::string("Grace ") + letter, std::string("g") + letter + "@home.test", ""});
  }
  for (const char letter : std::string("LKJIHG")) {
    fake.people().addOtherContact(bo, {std::string("Grace ") + letter, std::string("g") + letter + "@home.test", ""});
  }
  signIn(bo, false);
  // The first eight of the fourteen are A to F from the contacts and G and H from the other
  // contacts. The limit therefore has to be applied after the sources are merged and sorted.
  const auto first = run(control->searchPeople("", "grace", 8));
  EXPECT_EQ(names(first), (std::vector<std::string>{"Grace A <gA@home.test>", "Grace B <gB@home.test>",
                                                    "Grace C <gC@home.test>", "Grace D <gD@home.test>",
                                                    "Grace E <gE@home.test>", "Grace F <gF@home.test>",
                                                    "Grace G <gG@home.test>", "Grace H <gH@home.test>"}));

  SCOPED_TRACE("profiles: two spellings of one address are one look-up, an unknown address has no entry");
  const std::size_t before = fake.requests().size();
  // Four entries make two look-ups: both spellings of Kelly's address become one once trimmed and
  // lowercased, the empty string is dropped, and the last address is asked for but not found.
  const auto profiles = run(control->fetchPeopleProfiles("", {" KELLY@home.test", "kelly@home.test\n", "", "zed@home.test"}));
  ASSERT_EQ(profiles.size(), 1u);
  // The result is keyed by the cleaned-up address, not by the spelling the caller passed.
  EXPECT_EQ(names({profiles.at("kelly@home.test")}), std::vector<std::string>{"Grace Kelly <kelly@home.test>"});
  const auto sent = peopleRequests(before);
  EXPECT_EQ(std::ranges::count(sent, "bo@home.test GET /v1/people:searchContacts 'kelly@home.test'"), 1);
  EXPECT_EQ(std::ranges::count(sent, "bo@home.test GET /v1/people:searchContacts 'zed@home.test'"), 1);
  const auto requests = fake.requests();
  // Reads the raw log because `peopleRequests` does not show the page size. The earlier search has
  // already done the warm-up, so these are the look-ups alone.
  for (std::size_t i = before; i < requests.size(); ++i) EXPECT_EQ(requests[i].queryItem("pageSize"), "5");

  SCOPED_TRACE("no addresses: no request");
  const std::size_t quiet = fake.requests().size();
  // Entries that are blank after trimming are dropped, and with none left the call ends before any
  // account is asked.
  EXPECT_TRUE(run(control->fetchPeopleProfiles("", {" ", ""})).empty());
  EXPECT_EQ(fake.requests().size(), quiet);
}

TEST_F(GooglePeopleAccountsTest, ARefusedSearchIsAskedAgainAsPostOnlyWhenItsStatusAllowsIt) {
  signIn(bo, false);
  (void)run(control->searchPeople("", "grace", 8));  // the warm-up is behind us
  struct Row {
    const char* name;
    int status;
    // The methods expected on the contacts path, in the order they are sent.
    std::vector<std::string> contactsRequests;
  };
  // Kelly is only a contact, so with the contacts refused the search finds nobody, and succeeds:
  // the other searches answered.
  const Row rows[] = {
      {"404: the same URL once more as POST", 404, {"GET", "POST"}},
      {"500: no second request", 500, {"GET"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Refuses only the contacts search. The other sources still answer, so the search as a whole
    // does not throw.
    fake.fault("/v1/people:searchContacts", Platform::GoogleTestFault::withStatus(row.status));
    const std::size_t before = fake.requests().size();
    (void)run(control->searchPeople("", "kelly", 8));
    std::vector<std::string> methods;
    const auto requests = fake.requests();
    for (std::size_t i = before; i < requests.size(); ++i) {
      if (requests[i].path == "/v1/people:searchContacts") methods.push_back(requests[i].method);
    }
    EXPECT_EQ(methods, row.contactsRequests);
  }
  SCOPED_TRACE("every search refused: the first recorded refusal is the search's error");
  // The directory search is not made to fail, yet the whole search is expected to. Bo is a
  // consumer account without a directory, so that source does not count as an answer here.
  for (const char* path : {"/v1/people:searchContacts", "/v1/otherContacts:search"}) {
    fake.fault(path, Platform::GoogleTestFault::withStatus(500));
  }
  const auto error = failure<GooglePeopleError>(control->searchPeople("", "kelly", 8));
  // Stops before the dereference below if the search did not throw the expected error.
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), Code::requestFailed);
}

TEST_F(GooglePeopleAccountsTest, ConcurrentSearchesOfAColdAccountWaitForItsOneWarmUp) {
  // Puts Bo's account in its cold state before the sign-in, so the first look-ups have to go
  // through the warm-up.
  fake.people().setCold(bo);
  signIn(bo, false);
  const auto profiles =
      run(control->fetchPeopleProfiles("", {"kelly@home.test", "grace@example.com", "nobody@home.test"}));
  // Bo has contacts for the first two addresses and none for the third. The second is stored with
  // capitals and still matches its lowercase spelling.
  EXPECT_EQ(profiles.size(), 2u) << "every look-up ran after the warm-up, none on the cold cache";
  const auto sent = peopleRequests();
  // Three look-ups share one warm-up. Three here would mean that each had started its own instead
  // of waiting for the first.
  EXPECT_EQ(std::ranges::count(sent, "bo@home.test GET /v1/people:searchContacts ''"), 1);
  EXPECT_EQ(std::ranges::count(sent, "bo@home.test GET /v1/otherContacts:search ''"), 1);
}

TEST(GooglePeopleControlProvider, TestValuesFindNobodyAndAreFreshEachTime) {
  // Held in a variable during the comparison, so the second object cannot be given the address of
  // a destroyed first one and look the same.
  const auto first = GooglePeopleControlProvider::testValue();
  EXPECT_NE(first, GooglePeopleControlProvider::testValue());
  // There is no fixture here and so no `run`; the call is waited for directly. It needs no
  // account, server or environment variable.
  EXPECT_EQ(Platform::Testing::awaitBlocking(first->searchPeople("a@b.c", "grace", 8)), std::vector<GooglePersonSuggestion>{});
  EXPECT_TRUE(Platform::Testing::awaitBlocking(first->fetchPeopleProfiles("a@b.c", {"grace@example.com"})).empty());
}

}  // namespace
}  // namespace Vorna
