/*
 * Surrounds EventEditorFeature with fakes that answer from plain members of the fixture. The
 * constructor sets process-wide defaults and the displayed week, and editor() installs the same
 * fakes again into the store it opens. The handlers look up `now`, `calendars`, `directory`,
 * `profiles` and `fetchDelay` at the time of a call, so a test may change them while a store is
 * open. The fakes add their lines to one shared log, which a test reads and empties with take().
 */
#pragma once

// The editor's test fixture: Berlin time, the `date` dependency pinned to `now`, recording fakes
// of the People search, the participants' calendars, the account manager and the screen tracker,
// and small builders of events and people.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountError.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePeopleControl.hpp"
#include "app/Sources/Data/GooglePeopleControl/GooglePeopleError.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorFeature.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestCalendar.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::Testing {

using EditorFeature = EventEditorFeature;
using EditorState = EventEditorFeature::State;

// What the fakes were asked, in order.
struct EditorCalls {
  // Guards `calls`, so that lines may be added from one thread while another takes them.
  std::mutex mutex;
  std::vector<std::string> calls;
  void add(std::string call) {
    const std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }
  // Returns the lines so far and leaves the list empty under the same lock, so the next call sees
  // only what was added since.
  std::vector<std::string> take() {
    const std::lock_guard lock(mutex);
    return std::exchange(calls, {});
  }
};

struct EditorScreens final : AppTracker {
  // Must be set before a screen is tracked. Because it is a pointer, the const trackScreen can
  // still add to the log it points to.
  std::shared_ptr<EditorCalls> log;
  // Analytics events leave no line, so they do not disturb the expected lists. Only screens do.
  void trackEvent(Event, const Properties&) const override {}
  void trackScreen(View view) const override { log->add("screen " + std::string(rawValue(view))); }
};

// Sign-in answers with `signedIn`, or fails as a cancelled browser sign-in does.
struct EditorAccounts final : GoogleAccountManager {
  std::shared_ptr<EditorCalls> log;
  std::optional<std::string> signedIn;
  Platform::Async<void> removeAccount(std::string email, bool) override {
    log->add("remove " + email);
    co_return;
  }
  Platform::Async<GoogleAccount> authenticateNewAccount() override {
    // Logged before the outcome is decided, so a failed sign-in is listed too.
    log->add("sign in");
    if (!signedIn) throw GoogleAccountError(GoogleAccountError::Case::authenticationFailed);
    // Only the e-mail carries meaning; the tokens and the label are left empty.
    co_return GoogleAccount{.email = *signedIn, .accessToken = "", .refreshToken = "", .expiresAt = {},
                            .authState = std::nullopt, .label = ""};
  }
};

inline ZelCore::Participant person(std::string email, std::string name = "", bool isSelf = false,
                                   ZelCore::ResponseStatus status = ZelCore::ResponseStatus::needsAction) {
  // Participant takes the name before the e-mail, the reverse of this helper's order. Both are
  // strings, so the compiler would not notice a swap.
  return ZelCore::Participant(std::nullopt, std::nullopt, std::move(name), std::move(email), isSelf, status);
}

inline GooglePersonSuggestion suggestion(std::string name, std::string email) {
  return {.displayName = std::move(name), .email = std::move(email), .photoURL = std::nullopt};
}

// The installed handlers capture `this`, so the fixture must outlive the stores opened from it.
struct EventEditorTest : Platform::FeatureTest {
  static constexpr const char* account = "me@example.com";
  // Wednesday 12 March 2025, 15:30 in Berlin.
  Platform::Date now = berlinTime(2025, 3, 12, 15, 30);
  // One log for all fakes, so the order between, say, a screen and a calendar read can be checked.
  std::shared_ptr<EditorCalls> log = std::make_shared<EditorCalls>();
  std::shared_ptr<EditorAccounts> accounts = std::make_shared<EditorAccounts>();
  std::shared_ptr<EditorScreens> screens = std::make_shared<EditorScreens>();
  // participant -> events read from their calendar; a missing one cannot be read.
  std::map<std::string, std::vector<ZelCore::Event>> calendars;
  // A query with an empty list is a search that finds nobody; a query missing from the map makes
  // the search fail.
  std::map<std::string, std::vector<GooglePersonSuggestion>> directory;   // query -> people
  // Keys must be normalized addresses, because the lookup normalizes the asked address and not the
  // key.
  std::map<std::string, GooglePersonSuggestion> profiles;                 // e-mail -> person
  std::optional<Platform::Duration> fetchDelay;  // a calendar read that takes this long on the test clock

  EventEditorTest() {
    Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier("Europe/Berlin"));
    Platform::Locale::setProcessDefault(Platform::Locale("en_US"));
    accounts->log = screens->log = log;
    // Begins with the current defaults and writes the extended copy back, so keys that install()
    // does not set keep their values and code resolving dependencies outside a store also meets
    // the fakes.
    auto values = Platform::DependencyValues::processDefault();
    install(values);
    Platform::DependencyValues::setProcessDefault(values);
    // Sunday to Saturday of the week around `now`. The events built below, on Monday 10 March,
    // fall inside it.
    Platform::Shared(SharedKeys::displayStartDate).set(berlinTime(2025, 3, 9, 0));
    Platform::Shared(SharedKeys::displayEndDate).set(berlinTime(2025, 3, 15, 0));
  }
  ~EventEditorTest() override {
    // Drops both overrides, so later tests in the same process do not run with Berlin time or US
    // English.
    Platform::TimeZone::setProcessDefault(std::nullopt);
    Platform::Locale::setProcessDefault(std::nullopt);
  }

  void install(Platform::DependencyValues& values) {
    // Reads the member on every call, so assigning to `now` during a test moves the feature's
    // clock.
    values.set<Platform::DateKey>(Platform::DateGenerator([this] { return now; }));
    values.set<GoogleAccountManagerKey>(accounts);
    values.set<AppTrackerKey>(screens);
    // Starts from the stub handlers and replaces just the availability read.
    GoogleCalendarControl::Handlers handlers = GoogleCalendarControl::stubHandlers();
    handlers.fetchParticipantAvailability = [this](std::string via, std::string participant, Platform::DateInterval)
        -> Platform::Async<GoogleParticipantCalendarAvailability> {
      // Logged before the delay and the lookup, so reads that are still waiting or that fail are
      // listed as well.
      log->add("fetch " + participant + " via " + via);
      if (fetchDelay) {
        // Sleeps on the clock found in the dependencies, not in real time; the read goes on only
        // when a test moves that clock forward.
        auto sleeping = Platform::Dependency<Platform::ContinuousClockKey>{}()->sleep(*fetchDelay);
        co_await std::move(sleeping);
      }
      const auto found = calendars.find(participant);
      // A missing participant means that access is denied, which differs from an entry with an
      // empty list: that calendar can be read and has no events.
      if (found == calendars.end()) throw GoogleAccountError(GoogleAccountError::Case::calendarAccessDenied);
      co_return GoogleParticipantCalendarAvailability{participant, found->second};
    };
    values.set<GoogleCalendarControlKey>(std::make_shared<GoogleCalendarControl>(handlers));
    GooglePeopleControl::Handlers people;
    people.searchPeople = [this](std::string via, std::string query,
                                 int limit) -> Platform::Async<std::vector<GooglePersonSuggestion>> {
      log->add("search " + query + " via " + via + " limit " + std::to_string(limit));
      const auto found = directory.find(query);
      // The status 500 stands for a failed request. An expected search without results needs an
      // empty entry in `directory`.
      if (found == directory.end()) throw GooglePeopleError::requestFailed(500);
      co_return found->second;
    };
    people.fetchPeopleProfiles = [this](std::string via, std::vector<std::string> emails)
        -> Platform::Async<std::map<std::string, GooglePersonSuggestion>> {
      std::string asked;
      std::map<std::string, GooglePersonSuggestion> found;
      for (const auto& email : emails) {
        asked += " " + email;
        // Unknown addresses are left out rather than failing the call. A hit is returned under its
        // key in `profiles`, which may be spelled differently from the asked address.
        if (const auto hit = profiles.find(ZelCore::normalizedEmail(email)); hit != profiles.end()) found.insert(*hit);
      }
      log->add("profiles via " + via + ":" + asked);
      co_return found;
    };
    values.set<GooglePeopleControlProvider>(std::make_shared<GooglePeopleControl>(people));
  }

  Platform::TestStore<EditorFeature> editor(EditorState initial) {
    return testStore<EditorFeature>(std::move(initial), [this](Platform::DependencyValues& deps) { install(deps); });
  }

  // A timed event of the user's Google account, 10 March 09:00 to 10:00 unless moved.
  static ZelCore::Event googleEvent(std::string id, std::vector<ZelCore::Participant> attendees = {}) {
    ZelCore::Event e;
    e.id = id;
    // The provider id is derived from the id but never equal to it: "a" becomes "g-a", so mixing
    // the two up shows in a test.
    e.eventID = "g-" + id;
    e.title = "Review";
    e.calendarID = account;
    e.source = ZelCore::CalendarSource::googleCalendar(account);
    e.startDate = berlinTime(2025, 3, 10, 9);
    e.endDate = berlinTime(2025, 3, 10, 10);
    e.attendees = std::move(attendees);
    return e;
  }
  static ZelCore::Event localEvent(std::string id) {
    ZelCore::Event e = googleEvent(std::move(id));
    // Uses e.id because the parameter `id` has already been moved from. It replaces the "g-" id,
    // so "a" becomes "ek-a".
    e.eventID = "ek-" + e.id;
    e.calendarID = "local";
    e.source = ZelCore::CalendarSource::appleCalendar();
    return e;
  }
  // An event with the same id is replaced, so a test can call this again to change a stored event.
  static void keep(const ZelCore::Event& event) { Platform::Shared(SharedKeys::allEvents).upsert(event); }
  static void draft(const ZelCore::Event& event) { Platform::Shared(SharedKeys::draftEvent).set(event); }
  static std::optional<ZelCore::Event> stored(const std::string& id) {
    const auto events = Platform::Shared(SharedKeys::allEvents).value();
    const ZelCore::Event* found = events.find(id);
    // The pointer leads into the local `events`, so the event is copied out before that goes away.
    // An unknown id gives nullopt.
    return found ? std::optional(*found) : std::nullopt;
  }
};

}  // namespace Vorna::Testing
