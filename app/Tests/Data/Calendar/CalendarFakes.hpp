/*
 * Subclasses the local control, the Google control and the nudge scheduler so that calls append
 * their arguments to public lists, which a test reads afterwards. Google updates and deletions
 * arrive through handlers given to the base constructor, while its syncs and the overridden calls
 * of the other two arrive through virtual overrides. Overrides that are const need their lists to
 * be mutable. Whatever is neither overridden nor given a handler keeps the base class's behaviour.
 */
#pragma once

// Recording stand-ins for the providers the calendar manager and the sync call.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Concurrency/Asio.hpp"

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/EventNudges/EventNudgeScheduler.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "platform/CalendarStore/CalendarStoreError.hpp"

namespace Vorna::CalendarTesting {

// The local control as the manager sees it: what it was asked, and a failure on demand.
struct RecordingLocalControl : AppleCalendarControl {
  RecordingLocalControl() : AppleCalendarControl(false) {}
  struct Update {
    std::string eventID;
    std::vector<EKEventField> fields;
    std::optional<Platform::Date> occurrence;
    Platform::CalendarSpan span;
    bool operator==(const Update&) const = default;
  };
  void loadEvents(CalendarFetchRange range, GoogleCalendarRequestPriority priority) const override {
    loads.emplace_back(range, priority);
  }
  Platform::Async<std::vector<ZelCore::UserCalendar>> fetchCalendars() const override {
    ++calendarListings;
    co_return std::vector<ZelCore::UserCalendar>{};
  }
  // Copies `fetched` out, so repeated fetches give the same answer until the test changes it; left
  // unset, the answer is nullopt, which differs from an empty list.
  Platform::Async<std::optional<std::vector<ZelCore::Event>>> fetchEvents(
      CalendarFetchRange range, GoogleCalendarRequestPriority priority) const override {
    fetches.emplace_back(range, priority);
    co_return fetched;
  }
  Platform::Async<void> applyFetchedEvents(std::vector<ZelCore::Event> events, Platform::Date start,
                                           Platform::Date end) const override {
    applied.push_back({events, start, end});
    co_return;
  }
  Platform::Async<void> updateEvent(std::string eventID, std::vector<EKEventField> fields,
                                    std::optional<Platform::Date> occurrence, Platform::CalendarSpan span) const override {
    // Recorded before the refusal below, so an update that throws still shows up in `updates`.
    updates.push_back({eventID, fields, occurrence, span});
    if (refuse) throw Platform::CalendarStoreError(Platform::CalendarStoreError::Code::eventNotFound, "gone");
    co_return;
  }
  struct Applied {
    std::vector<ZelCore::Event> events;
    Platform::Date start, end;
  };
  bool refuse = false;
  std::optional<std::vector<ZelCore::Event>> fetched;  // what fetchEvents gives
  // Counted rather than listed, because the call has no arguments to keep.
  mutable int calendarListings = 0;
  mutable std::vector<std::pair<CalendarFetchRange, GoogleCalendarRequestPriority>> loads, fetches;
  mutable std::vector<Applied> applied;
  mutable std::vector<Update> updates;
};

struct RecordingGoogleControl : GoogleCalendarControl {
  struct Update {
    std::string email, calendarID, eventID;
    std::vector<GoogleCalendarEventField> fields;
    std::string sendUpdates;
    bool operator==(const Update&) const = default;
  };
  // `this` is handed over before the lists below are constructed. That works because the handlers
  // only store the pointer and touch the lists when they run. They keep this address, so the
  // object must stay where it was built.
  RecordingGoogleControl() : GoogleCalendarControl(recordingHandlers(this)) {}
  // Static, because it runs while the base class is not yet constructed.
  static Handlers recordingHandlers(RecordingGoogleControl* control) {
    Handlers handlers;
    // The parameters are taken by value, so the coroutine owns them. The captured pointer lives in
    // the closure instead, so the stored handler must outlive the coroutine it started.
    handlers.updateEvent = [control](std::string email, std::string calendarID, std::string eventID,
                                     std::vector<GoogleCalendarEventField> fields,
                                     std::string sendUpdates) -> Platform::Async<bool> {
      control->updates.push_back({email, calendarID, eventID, fields, sendUpdates});
      co_return true;
    };
    handlers.deleteEvent = [control](std::string email, std::string calendarID,
                                     std::string eventID) -> Platform::Async<void> {
      control->deletions.push_back({email, calendarID, eventID});
      co_return;
    };
    return handlers;
  }
  Platform::Async<void> syncCalendars(bool forceFullSync, GoogleCalendarRequestPriority priority) override {
    syncs.emplace_back(forceFullSync, priority);
    co_return;
  }
  std::vector<Update> updates;
  std::vector<std::vector<std::string>> deletions;  // e-mail, calendar id, event id
  std::vector<std::pair<bool, GoogleCalendarRequestPriority>> syncs;
};

// The nudges of which events were withdrawn, in order; `log`, when given, hears each one too
// ("cancelNudges <eventID>"), so a test sees it beside the providers' calls.
struct RecordingNudgeScheduler : EventNudgeScheduler {
  Platform::Async<void> cancelNudges(std::string eventID) const override {
    // Must come before the move below, which leaves `eventID` without a dependable value.
    if (log) log->push_back("cancelNudges " + eventID);
    cancelled.push_back(std::move(eventID));
    co_return;
  }
  mutable std::vector<std::string> cancelled;
  // Not owned: the test's vector must outlive this scheduler's calls. Null means cancellations go
  // to `cancelled` alone.
  std::vector<std::string>* log = nullptr;
};

}  // namespace Vorna::CalendarTesting
