// The Calendar API client's reading speed: a page of 2,500 events parsed into an EventsPage (the
// kind checked, each item's id, status, start and end read) against nlohmann::json's parse of the
// same bytes as the reference; the patch of an edited event with 30 attendees; and events per
// second listed from the fake Google service, 10,000 events in four pages of 2,500, over loopback
// HTTP with the real client, sign-in included once before the runs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/BenchGoal.hpp"
#include "bench/GoogleSampleEvent.hpp"
#include "bench/BenchHome.hpp"
#include "bench/RecordingReporter.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/GoogleApi/CalendarClient.hpp"
#include "platform/GoogleApi/DateTimeText.hpp"
#include "platform/GoogleApi/EventsPage.hpp"
#include "platform/GoogleApi/JsonPatch.hpp"
#include "platform/GoogleTestServer/GoogleTestCalendarService.hpp"
#include "platform/GoogleTestServer/GoogleTestScopes.hpp"
#include "platform/GoogleTestServer/GoogleTestServer.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/HttpTestServer/AwaitBlocking.hpp"
#include "platform/OAuth/OAuthAuthorizer.hpp"
#include "platform/OAuth/OAuthClient.hpp"
#include "platform/OAuth/SelfFetchingOpener.hpp"
#include "platform/Tests/OAuth/OAuthTestSupport.hpp"

namespace {

using namespace Platform;
using namespace Platform::GoogleApi;

// One fixed moment for the sample events, the fake's clock and the sign-in client's clock, so that
// runs on different days read the same data and a token's issue and expiry agree on both sides.
constexpr double now = 819016200.0;  // 2026-12-15T08:30:00Z
// 2,500 is the largest page the Calendar API grants, so the 10,000 events below take 10,000 /
// 2,500 = 4 requests.
constexpr int pageSize = 2500;
constexpr int fakeEvents = 10000;
constexpr const char* account = "bench@example.com";

Json sampleEvent(int index) { return VornaBench::googleSampleEvent(index, now); }

// Names the caller for `pageBytes`, which asks the calendar service directly and so has no access
// token from which the account and its scope could be taken.
GoogleTestCaller benchCaller() { return {account, {GoogleTestScopes::named("calendar")}, false}; }

// Fills both the bare calendar service of `pageBytes` and the one inside the fake server, so
// parsing and listing are measured on events of the same making.
void seed(GoogleTestCalendarService& calendar, int count) {
  calendar.addCalendar(account, {.id = "", .summary = "Bench"}, true);
  for (int i = 0; i < count; ++i) calendar.addEvent(account, sampleEvent(i));
}

// The bytes of one page of 2,500 events, as the fake answers it.
const std::string& pageBytes() {
  // Made on the first call and kept. Both parse benchmarks call this before their loop, so
  // building the page is never timed, its size is printed once, and the two sides of the ratio
  // read identical bytes.
  static const std::string bytes = [] {
    GoogleTestCalendarService calendar([] { return Date(now); });
    seed(calendar, pageSize);
    RecordedRequest request;
    request.method = "GET";
    request.segments = {"calendars", account, "events"};
    // Without this the answer would be a page of the default size, not the 2,500 events that the
    // figures speak of.
    request.query = {{"maxResults", std::to_string(pageSize)}};
    std::string body = calendar.answer(request, benchCaller()).body;
    std::printf("a page of %d events: %zu bytes\n", pageSize, body.size());
    return body;
  }();
  return bytes;
}

void referenceParse(benchmark::State& state) {
  const std::string& bytes = pageBytes();
  for (auto _ : state) {
    // The value dies at the end of each iteration, so freeing the tree is part of the reference,
    // as it is in `eventsPageParse`.
    nlohmann::json json = nlohmann::json::parse(bytes);
    benchmark::DoNotOptimize(json);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(referenceParse)->Unit(benchmark::kMillisecond);

void eventsPageParse(benchmark::State& state) {
  const std::string& bytes = pageBytes();
  for (auto _ : state) {
    const EventsPage page = EventsPage::decode(parseJson(bytes));
    std::size_t read = 0;
    for (const Event& event : page.items()) {
      // Dereferenced without a test, as are the start and end below: each sample event has to
      // carry an id, a status, a start and an end.
      read += event.id()->size() + event.status()->size();
      const auto start = event.start();
      const auto end = event.end();
      // A timed event adds 1, an all-day event 2, and an event with neither adds nothing. The sum
      // has no meaning of its own; it makes the result depend on each value, so the reads cannot
      // be dropped. `date` is looked up only where `dateTime` is absent.
      read += start->dateTime() ? 1 : start->date() ? 2 : 0;
      read += end->dateTime() ? 1 : end->date() ? 2 : 0;
    }
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(eventsPageParse)->Unit(benchmark::kMillisecond);

void patchOfThirtyAttendees(benchmark::State& state) {
  Json asRead = sampleEvent(1);
  asRead["attendees"] = Json::array();
  for (int i = 0; i < 30; ++i) {
    asRead["attendees"].push_back({{"email", "person" + std::to_string(i) + "@example.com"},
                                   {"displayName", "Person " + std::to_string(i)},
                                   {"responseStatus", "needsAction"}});
  }
  // Copied before the edits, so the two differ in just three ways: one reply deep inside the
  // array, one replaced member and one removed member. Both are built outside the loop, which
  // times the diff alone.
  Json edited = asRead;
  edited["attendees"][17]["responseStatus"] = "accepted";
  edited["summary"] = "Meeting, moved";
  edited.erase("location");
  for (auto _ : state) {
    Json patch = JsonPatch::diff(asRead, edited);
    benchmark::DoNotOptimize(patch);
  }
}
BENCHMARK(patchOfThirtyAttendees)->Unit(benchmark::kMicrosecond);

void eventsFromTheFake(benchmark::State& state) {
  // This server belongs to the function, so it is started and seeded anew each time the library
  // calls the benchmark to settle its iteration count. That work stands before the loop and costs
  // waiting, not accuracy.
  GoogleTestServer fake{GoogleTestServer::Options{.clientID = "vorna-fake-google",
                                                  .clientSecret = {},
                                                  .accessTokenLifetime = std::chrono::hours(24),
                                                  .now = [] { return Date(now); },
                                                  .port = 0}};
  fake.addAccount({.email = account, .sub = "", .grants = std::nullopt, .domainAccount = false});
  seed(fake.calendar(), fakeEvents);
  HttpClient http;
  // The client id must equal the one in the fake's options above.
  const OAuthClient signIns({fake.authorizationEndpoint(), fake.tokenEndpoint(), "vorna-fake-google", ""}, http,
                            std::make_shared<TestClock>(), [] { return Date(now); });
  // The opener follows the authorization address itself, in place of a browser, and `finish` waits
  // for the outcome. The resulting authorizer serves every page of every iteration.
  const OAuthAuthorizer authorizer = OAuthAuthorizer::from(Testing::finish(
      signIns.authorize({{GoogleTestScopes::named("calendar")}, {}}, SelfFetchingOpener{}).result()));
  const CalendarClient client(http, fake.baseURL() + "/calendar/v3");
  std::size_t listed = 0;
  for (auto _ : state) {
    EventsListParameters parameters;
    parameters.maxResults = pageSize;
    int pages = 0;
    do {
      // `primary` is the Calendar API's alias for the signed-in account's main calendar, so the
      // token decides whose events are listed.
      const EventsPage page =
          EventsPage::decode(Testing::awaitBlocking(client.execute(Query::eventsList("primary", parameters), authorizer)));
      listed += page.items().size();
      // The last page brings no token, which ends the loop: four pages, three tokens.
      parameters.pageToken = page.nextPageToken();
      ++pages;
    } while (parameters.pageToken);
    if (pages != fakeEvents / pageSize) state.SkipWithError("the fake did not answer in four pages");
  }
  state.counters["events_per_second"] = benchmark::Counter(static_cast<double>(listed), benchmark::Counter::kIsRate);
}
BENCHMARK(eventsFromTheFake)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const VornaBench::TemporaryHome home;
  VornaBench::RecordingReporter reporter;
  if (!VornaBench::runBenchmarks(argc, argv, reporter)) return 1;
  // These two names carry no `/real_time` suffix because neither benchmark asks for wall time; the
  // listing further down does, and is looked up with it.
  const auto ratio = reporter.ratio("eventsPageParse", "referenceParse");
  if (ratio) std::printf("ratio EventsPage/nlohmann::json parse: %.3f\n", *ratio);
  if (const auto patch = reporter.milliseconds("patchOfThirtyAttendees")) {
    // The reporter gives milliseconds, so 0.05 prints as 50.0 us.
    std::printf("JsonPatch::diff of a 30-attendee event: %.1f us\n", *patch * 1000.0);
  }
  if (const auto rate = reporter.counter("eventsFromTheFake/real_time", "events_per_second")) {
    std::printf("events per second from the fake (10,000 in four pages): %.0f\n", *rate);
  }
  // At a goal of 1.5, a reference parse of 20 ms allows the page 30 ms, its typed reading
  // included.
  if (ratio) VornaBench::reportGoal("events-page-parse-vs-nlohmann", *ratio, "x", 1.5);
  benchmark::Shutdown();
  return 0;
}
