// The account manager's cost over the Calendar client it drives: a full sync of one calendar of
// 10,000 events in the fake Google service (40 pages of Google's default 250, through the request
// queue, the token taken from an in-memory keyring for every page, every event mapped) against
// the same 40 pages listed by GoogleApi::CalendarClient alone; and the people search's merge and
// filter of 3 accounts × 3 searches × 30 people.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePeopleControl.hpp"
#include "app/Sources/Data/Models/GoogleServiceSettings.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/GoogleSampleEvent.hpp"
#include "bench/BenchHome.hpp"
#include "bench/RecordingReporter.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/GoogleApi/CalendarClient.hpp"
#include "platform/GoogleApi/DateTimeText.hpp"
#include "platform/GoogleApi/EventsPage.hpp"
#include "platform/GoogleTestServer/GoogleTestCalendarService.hpp"
#include "platform/GoogleTestServer/GoogleTestServer.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/HttpTestServer/AwaitBlocking.hpp"
#include "platform/Keychain/InMemoryKeychain.hpp"
#include "platform/Keychain/KeychainKey.hpp"
#include "platform/OAuth/OAuthAuthState.hpp"
#include "platform/OAuth/OAuthAuthorizer.hpp"

namespace {

using namespace Platform;
using namespace Platform::GoogleApi;

// `Date` counts seconds from 2001-01-01T00:00:00Z, not from 1970: adding 978,307,200 gives the
// Unix time 1,797,323,400, which is the moment named here.
constexpr double now = 819016200.0;  // 2026-12-15T08:30:00Z
// The page check in `clientListing` divides this by the page size, 10,000 / 250 = 40, so it should
// stay a multiple of 250; a remainder would add a page that the division drops.
constexpr int calendarEvents = 10000;
constexpr int googlePageSize = 250;
constexpr const char* account = "bench@example.com";

Json sampleEvent(int index) { return VornaBench::googleSampleEvent(index, now); }

// The fake with the calendar, named by VORNA_GOOGLE_SERVICE, and the account stored in an
// in-memory keyring as its sign-in leaves it.
struct World {
  // The fake's clock stands still at `now`, as does the clock given to the manager below, so a
  // token with a day to live never comes nearer its expiry and no refresh enters the timings. Port
  // 0 lets the system choose a free port, which is why the address is read from `baseURL`
  // afterwards.
  GoogleTestServer fake{GoogleTestServer::Options{.clientID = std::string(Vorna::GoogleServiceSettings::fakeClientID),
                                                  .clientSecret = {},
                                                  .accessTokenLifetime = std::chrono::hours(24),
                                                  .now = [] { return Date(now); },
                                                  .port = 0}};
  std::shared_ptr<InMemoryKeychain> keychain = std::make_shared<InMemoryKeychain>();
  std::shared_ptr<Vorna::GoogleAccountManager> manager = std::make_shared<Vorna::GoogleAccountManager>();
  std::string accessToken;

  World() {
    fake.addAccount({.email = account, .sub = "", .grants = std::nullopt, .domainAccount = false});
    fake.calendar().addCalendar(account, {.id = "", .summary = "Bench"}, true);
    for (int i = 0; i < calendarEvents; ++i) fake.calendar().addEvent(account, sampleEvent(i));
    ::setenv("VORNA_GOOGLE_SERVICE", fake.baseURL().c_str(), 1);
    // The service address, the keyring and the fixed clock are all in place before the first call
    // on the manager, `upsertAccount` at the end. Starting from the current process default keeps
    // the other dependencies as they were.
    auto values = DependencyValues::processDefault();
    values.set<KeychainKey>(keychain);
    values.set<DateKey>(DateGenerator::constant(Date(now)));
    DependencyValues::setProcessDefault(values);

    // The scopes come from the manager's own authorization request, so the token granted here
    // covers what a real sign-in would ask for, without a browser taking part.
    const auto scopes = Vorna::GoogleAccountManager::makeAuthorizationRequest().scopes;
    const Json reply = fake.grantTokens(account, scopes);
    accessToken = reply["access_token"].get<std::string>();
    // The reply gives a lifetime, not a moment. With 24 hours it is 86,400 seconds, so the expiry
    // is 819,102,600 on the same scale as `now`.
    const Date expiry(now + reply["expires_in"].get<double>());
    OAuthAuthState state;
    state.clientID = std::string(Vorna::GoogleServiceSettings::fakeClientID);
    state.scopes = scopes;
    // The refresh token has to be set before the lines below, which copy it into the token
    // response and dereference it for the account.
    state.refreshToken = reply["refresh_token"].get<std::string>();
    state.lastTokenResponse = OAuthTokenResponse{accessToken, expiry, reply["id_token"].get<std::string>(),
                                                 state.refreshToken, reply["scope"].get<std::string>(), "Bearer"};
    const std::string text = state.serialize();
    // Waiting here means that the account is stored before the constructor returns, so the first
    // sync already finds its tokens.
    Testing::awaitBlocking(manager->upsertAccount({account, accessToken, *state.refreshToken, expiry,
                                                   std::vector<std::uint8_t>(text.begin(), text.end()), ""}));
  }
};

World& world() {
  // Built on the first call, which both benchmarks make before their timed loop. The library may
  // call a benchmark function several times to settle its iteration count; the static keeps the
  // 10,000 events from being seeded again each time.
  static World made;
  return made;
}

Vorna::CalendarFetchRange syncWindow() {
  // Two years back and three years ahead of `now`. Both benchmarks use this window, and the sample
  // events have to fall inside it, or their checks on pages and events fail.
  return Vorna::CalendarFetchRange::customRange(Date(now - 2 * 365 * 86400.0), Date(now + 3 * 365 * 86400.0));
}

void clientListing(benchmark::State& state) {
  World& made = world();
  HttpClient http;
  const CalendarClient client(http, made.fake.baseURL() + "/calendar/v3");
  // The token is handed over directly, so this reference pays for neither the keyring nor the
  // manager's request queue.
  const OAuthAuthorizer authorizer(made.accessToken);
  const auto window = syncWindow();
  std::size_t listed = 0;
  for (auto _ : state) {
    // Fresh parameters in each iteration start again without a page token. `maxResults` stays
    // unset, which leaves the page size at the service's default of 250.
    EventsListParameters parameters;
    parameters.timeMin = window.startDate();
    parameters.timeMax = window.endDate();
    parameters.singleEvents = true;
    parameters.showHiddenInvitations = true;
    parameters.eventTypes = {"default", "birthday", "fromGmail", "outOfOffice", "focusTime"};
    int pages = 0;
    do {
      const EventsPage page =
          EventsPage::decode(Testing::awaitBlocking(client.execute(Query::eventsList(account, parameters), authorizer)));
      listed += page.items().size();
      parameters.pageToken = page.nextPageToken();
      ++pages;
    } while (parameters.pageToken);
    // A listing cut short would look fast, so a wrong number of pages turns the run into an error
    // instead of a figure.
    if (pages != calendarEvents / googlePageSize) state.SkipWithError("the fake did not answer in 40 pages");
  }
  // `listed` already sums over all iterations, so a plain rate is right here, unlike a
  // per-iteration amount that the library would have to multiply.
  state.counters["events_per_second"] = benchmark::Counter(static_cast<double>(listed), benchmark::Counter::kIsRate);
}
// Much of the time is spent waiting for loopback HTTP, which CPU time would miss. `UseRealTime`
// also appends `/real_time` to the name, and `main` looks the result up under that longer name.
BENCHMARK(clientListing)->Unit(benchmark::kMillisecond)->UseRealTime();

void fullSync(benchmark::State& state) {
  World& made = world();
  const auto entry = CalendarListEntry::decode(Json{{"id", account}, {"colorId", "1"}});
  std::size_t synced = 0;
  for (auto _ : state) {
    const auto result = Testing::awaitBlocking(made.manager->fullSyncOneCalendar(
        account, account, entry, syncWindow(), Vorna::GoogleCalendarRequestPriority::normal));
    synced += result.changedEvents.size();
    if (result.changedEvents.size() != calendarEvents) state.SkipWithError("the sync did not map every event");
  }
  state.counters["events_per_second"] = benchmark::Counter(static_cast<double>(synced), benchmark::Counter::kIsRate);
}
BENCHMARK(fullSync)->Unit(benchmark::kMillisecond)->UseRealTime();

// Three accounts' answers to three searches of 30 people each: the same people found again by
// another account or search, in other letter cases, with and without names and photos.
std::vector<Vorna::GooglePersonSuggestion> peopleFound() {
  std::vector<Vorna::GooglePersonSuggestion> found;
  for (int accountIndex = 0; accountIndex < 3; ++accountIndex) {
    for (int search = 0; search < 3; ++search) {
      for (int person = 0; person < 30; ++person) {
        // The three searches cover people 0 to 29, 15 to 44 and 30 to 59, so the 270 entries
        // describe only 60 different people.
        const int who = search * 15 + person;  // searches overlap by half
        std::string email = "person" + std::to_string(who) + "@example.com";
        if (accountIndex == 1) email[0] = 'P';
        // The third account knows no name and repeats the address in its place. The photo comes
        // from exactly one account per person: 16 % 3 is 1, so only the second account has one for
        // person 16.
        found.push_back({accountIndex == 2 ? email : "Person " + std::to_string(who), email,
                         who % 3 == accountIndex ? std::optional<std::string>("https://photos.example/" + std::to_string(who))
                                                 : std::nullopt});
      }
    }
  }
  return found;
}

void mergeAndFilterPeople(benchmark::State& state) {
  // The input is built once and is const, so each iteration merges the same 270 entries and the
  // building stays out of the figure.
  const auto found = peopleFound();
  for (auto _ : state) {
    const auto merged = Vorna::GooglePeopleControl::mergeSuggestions(found);
    const auto filtered = Vorna::GooglePeopleControl::filterSuggestions(merged, "person 1");
    benchmark::DoNotOptimize(filtered);
  }
}
BENCHMARK(mergeAndFilterPeople)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Made before the benchmarks run, and so before `world` builds its manager on first use.
  const VornaBench::TemporaryHome home;
  VornaBench::RecordingReporter reporter;
  if (!VornaBench::runBenchmarks(argc, argv, reporter)) return 1;
  // The ratio may be absent, so both the printed line and the goal depend on it. At a goal of 1.5,
  // a listing of 400 ms allows the full sync 600 ms.
  const auto ratio = reporter.ratio("fullSync/real_time", "clientListing/real_time");
  if (ratio) std::printf("ratio fullSync/client listing: %.3f\n", *ratio);
  if (const auto people = reporter.milliseconds("mergeAndFilterPeople")) {
    std::printf("mergeSuggestions + filterSuggestions, 3 accounts x 3 searches x 30 people: %.1f us\n", *people * 1000.0);
  }
  if (ratio) VornaBench::reportGoal("full-sync-vs-client-listing", *ratio, "x", 1.5);
  benchmark::Shutdown();
  ::unsetenv("VORNA_GOOGLE_SERVICE");
  return 0;
}
