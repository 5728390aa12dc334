#pragma once

// What the Google sync's tests share: Google events of an account's calendar, and a scripted
// account manager that answers the sync's three calls from tables the test fills in.

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Tests/Data/Calendar/CalendarTestSupport.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::GoogleSyncTesting {

// A timed event of the account's Google calendar, `hours` after `start`; an instance of `series`
// when one is named. `id` is Google's; the event is keyed by the account's key of it.
inline ZelCore::Event googleEvent(std::string id, std::string calendarID, std::string email, Platform::Date start,
                                  std::optional<std::string> series = std::nullopt) {
  auto made = CalendarTesting::event(ZelCore::googleEventKey(email, id), id + "@google.com", start);
  made.calendarID = std::move(calendarID);
  made.source = ZelCore::CalendarSource::googleCalendar(std::move(email));
  made.recurringEventId = std::move(series);
  return made;
}

inline std::vector<std::string> liveIDs() {
  std::vector<std::string> found;
  for (const auto& event : Platform::Shared(SharedKeys::allEvents).value()) found.push_back(ZelCore::googleEventID(event));
  return found;
}

inline void setLive(std::vector<ZelCore::Event> events) {
  Platform::Shared(SharedKeys::allEvents).set(Platform::IdentifiedArray<ZelCore::Event>(std::move(events)));
}

inline GoogleCalendarIncrementalSyncOutcome success(std::vector<ZelCore::Event> changed,
                                                    std::vector<std::string> cancelled = {},
                                                    std::optional<std::string> token = std::nullopt) {
  return {GoogleCalendarIncrementalSyncOutcome::Success{{std::move(changed), std::move(cancelled), std::move(token)}}};
}

// The account manager as the sync sees it. Each account's fetch reports its progress as the real
// one does (0 first, then one calendar after another) and records the shared status after every
// report, so a test sees what the status views showed meanwhile.
struct ScriptedAccountManager : GoogleAccountManager {
  struct Fetch {
    FetchOutcomes outcomes;
    bool fails = false;
    // Runs after the progress reports, before the fetch returns (an account removed meanwhile).
    std::function<void(const FetchProgress&)> meanwhile;
  };

  Platform::Async<std::vector<GoogleAccount>> loadAccounts() override {
    if (accountsUnreadable) throw std::runtime_error("keyring locked");
    co_return accounts;
  }
  Platform::Async<std::vector<Platform::GoogleApi::CalendarListEntry>> fetchCalendarList(
      std::string email, GoogleCalendarRequestPriority) override {
    const auto count = calendarCounts.find(email);
    if (count == calendarCounts.end()) throw std::runtime_error("offline");
    std::vector<Platform::GoogleApi::CalendarListEntry> entries;
    for (int i = 0; i < count->second; ++i) {
      entries.push_back(Platform::GoogleApi::CalendarListEntry::decode(Platform::Json{{"id", "c" + std::to_string(i)}}));
    }
    co_return entries;
  }
  Platform::Async<FetchOutcomes> fetchEvents(std::string email, GoogleCalendarRequestPriority priority,
                                             FetchProgress progress) override {
    fetched.emplace_back(email, priority);
    const Fetch script = fetches[email];
    const int total = static_cast<int>(script.outcomes.size());
    for (int finished = 0; finished <= total; ++finished) {
      if (!progress) break;
      progress(email, finished, total);
      seen.push_back(Platform::Shared(SharedKeys::googleCalendarSyncStatus).value());
    }
    if (script.meanwhile) script.meanwhile(progress);
    if (script.fails) throw std::runtime_error("offline");
    co_return script.outcomes;
  }

  void remove(const std::string& email) {
    std::erase_if(accounts, [&email](const GoogleAccount& account) { return account.email == email; });
  }

  std::vector<GoogleAccount> accounts;
  bool accountsUnreadable = false;
  std::map<std::string, int> calendarCounts;  // an account missing here fails its calendar list
  std::map<std::string, Fetch> fetches;
  std::vector<std::pair<std::string, GoogleCalendarRequestPriority>> fetched;
  std::vector<GoogleCalendarSyncStatus> seen;
};

inline GoogleAccount storedAccount(std::string email) {
  return {std::move(email), "access", "refresh", Platform::Date(0), std::nullopt, ""};
}

}  // namespace Vorna::GoogleSyncTesting
