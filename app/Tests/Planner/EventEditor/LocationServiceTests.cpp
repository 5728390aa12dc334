/*
 * Drives a LocationService against a scripted completer on a test clock, so its typing pause,
 * replaced requests, failures and early destruction are checked without real waiting. The fixture
 * puts both fakes into the dependency scope in which the service is built. A test then sets a
 * query, advances the clock through the main loop, and compares what the completer was asked with
 * the rows the service holds. The fixture also counts the service's change callbacks, which shows
 * whether an event was reported or passed silently.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Sources/Planner/EventEditor/LocationService.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"

namespace Vorna {
namespace {

using namespace std::chrono_literals;
using Platform::PlaceSuggestion;

// A completer that answers from a table after a delay of its own on the test clock, and records
// what it was asked. A query missing from the table fails.
struct FakeCompleter {
  std::shared_ptr<Platform::TestClock> clock;
  std::map<std::string, std::vector<PlaceSuggestion>> answers;
  std::map<std::string, std::chrono::milliseconds> delays;
  std::vector<std::string> asked;
  bool available = true;

  // Both closures hold a bare pointer to this fake, so it must stay in place and outlive the
  // service that uses it. The fixture keeps it as a member, while each service is a local of its
  // test and dies first.
  LocationCompleter value() {
    return {.isAvailable = [this] { return available; },
            .complete = [this](std::string query) { return answer(this, std::move(query)); }};
  }

  // The query is taken by value because a coroutine keeps its parameters in its frame, so the text
  // survives the sleep below.
  static Platform::Async<std::vector<PlaceSuggestion>> answer(FakeCompleter* self, std::string query) {
    // Recorded before the delay, so a request that is later replaced still counts as asked.
    self->asked.push_back(query);
    if (const auto delay = self->delays.find(query); delay != self->delays.end()) {
      auto sleeping = self->clock->sleep(delay->second);
      co_await std::move(sleeping);
    }
    const auto found = self->answers.find(query);
    if (found == self->answers.end()) throw std::runtime_error("no answer");
    co_return found->second;
  }
};

class LocationServiceTest : public ::testing::Test {
 protected:
  Platform::TestMainLoop loop;
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  // Declared after the clock, since members are initialised in declaration order and this one
  // copies that pointer.
  FakeCompleter completer{clock};
  int changes = 0;

  // The service is constructed inside the second closure, where the overrides are in force.
  std::unique_ptr<LocationService> makeService() {
    return Platform::withDependencies(
        [&](Platform::DependencyValues& d) {
          d.set<Platform::ContinuousClockKey>(clock);
          d.set<LocationCompleterKey>(completer.value());
        },
        [&] { return std::make_unique<LocationService>([this] { ++changes; }); });
  }

  // The bar is kept even for an empty subtitle, so {"Wiesbaden", ""} reads "Wiesbaden|".
  static std::vector<std::string> titles(const LocationService& service) {
    std::vector<std::string> out;
    for (const auto& row : service.completions()) out.push_back(row.title + "|" + row.subTitle);
    return out;
  }
};

TEST_F(LocationServiceTest, AsksOnceTheTypingPausesAndShowsEveryResultInOrder) {
  completer.answers["Wie"] = {{"Wien", "Österreich"}, {"Wien", "Österreich"}, {"Wiesbaden", ""}};
  auto service = makeService();
  EXPECT_TRUE(service->isAvailable());
  service->setQuery("W");
  loop.advance(*clock, 200ms);
  service->setQuery("Wi");
  loop.advance(*clock, 200ms);
  service->setQuery("Wie");
  // Each new query restarts the 300 ms pause: "Wie" is set at 400 ms, so nothing is asked by 699
  // ms and the request goes out at 700 ms.
  loop.advance(*clock, 299ms);
  EXPECT_TRUE(completer.asked.empty());
  loop.advance(*clock, 1ms);
  EXPECT_EQ(completer.asked, std::vector<std::string>{"Wie"});
  // Duplicates stay, each a row of its own.
  EXPECT_EQ(titles(*service), (std::vector<std::string>{"Wien|Österreich", "Wien|Österreich", "Wiesbaden|"}));
  EXPECT_NE(service->completions()[0].id, service->completions()[1].id);
  EXPECT_EQ(changes, 1);
}

TEST_F(LocationServiceTest, ANewerQueryReplacesTheRequestInFlight) {
  completer.answers["slow"] = {{"Old", ""}};
  completer.delays["slow"] = 1s;
  completer.answers["fast"] = {{"New", ""}};
  auto service = makeService();
  service->setQuery("slow");
  loop.advance(*clock, 300ms);  // the slow request is in flight
  service->setQuery("fast");
  // The slow answer would be due at 1300 ms and the fast request starts at 600 ms. Running to 2300
  // ms passes both, so a late "Old" would show here.
  loop.advance(*clock, 2s);
  EXPECT_EQ(completer.asked, (std::vector<std::string>{"slow", "fast"}));
  EXPECT_EQ(titles(*service), std::vector<std::string>{"New|"});
}

TEST_F(LocationServiceTest, AFailureKeepsThePreviousListAndABlankQueryClearsIt) {
  completer.answers["Graz"] = {{"Graz", "Steiermark"}};
  auto service = makeService();
  service->setQuery("Graz");
  loop.advance(*clock, 300ms);
  service->setQuery("Grazx");  // no answer: the completer fails
  loop.advance(*clock, 300ms);
  EXPECT_EQ(titles(*service), std::vector<std::string>{"Graz|Steiermark"});
  service->setQuery("  ");
  // The clock is not advanced: a blank query clears the list without waiting for the pause.
  loop.runUntilIdle();
  EXPECT_TRUE(service->completions().empty());
  // One change for the Graz list and one for the clearing; the failed request reports none.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(completer.asked, (std::vector<std::string>{"Graz", "Grazx"}));
}

TEST_F(LocationServiceTest, WithoutAServerNothingIsAsked) {
  completer.available = false;
  auto service = makeService();
  EXPECT_FALSE(service->isAvailable());
  service->setQuery("Linz");
  loop.advance(*clock, 1s);
  EXPECT_TRUE(completer.asked.empty());
  EXPECT_TRUE(service->completions().empty());
}

TEST_F(LocationServiceTest, AServiceGoneBeforeItsAnswerIsNotTouched) {
  completer.answers["Ulm"] = {{"Ulm", ""}};
  completer.delays["Ulm"] = 1s;
  auto service = makeService();
  service->setQuery("Ulm");
  loop.advance(*clock, 300ms);
  // The answer is due at 1300 ms and the service goes at 300 ms. The callback's target, the
  // fixture, still lives, so a stray call would be counted.
  service.reset();
  loop.advance(*clock, 2s);
  EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace Vorna
