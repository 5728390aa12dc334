#pragma once

// Event items for the card tests: events of either provider, card states laid out on their day as
// a host would make them, and calendar controls that record what a save asks of them.

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/EventUtils/EventDates.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Planner/EventItems/EventFeature.hpp"
#include "core/Sources/Models/Event.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/CalendarStore/CalendarSpan.hpp"

namespace Vorna::EventItemsTesting {

inline ZelCore::Event timedEvent(std::string id, Platform::Date start, double hours,
                                 ZelCore::CalendarSource source = ZelCore::CalendarSource::appleCalendar()) {
  ZelCore::Event made;
  made.id = id;
  made.eventID = source.isGoogle() ? id + "@google.com" : "local-" + id;
  made.calendarID = source.isGoogle() ? "primary" : "personal";
  made.color = "4285F4";
  made.title = "Planning";
  made.source = std::move(source);
  made.startDate = start;
  made.endDate = start.addingTimeInterval(hours * 3600);
  return made;
}

inline ZelCore::CalendarSource googleAccount() { return ZelCore::CalendarSource::googleCalendar("ann@example.com"); }

// The card of a timed event on the day it starts, placed as the day column would place it.
inline EventFeature::State cardState(ZelCore::Event event, double hourHeight = 60) {
  EventFeature::State state;
  const Platform::Calendar calendar = Platform::Calendar::current();
  state.date = calendar.startOfDay(event.startDate);
  state.effectiveStartDate = event.startDate;
  state.effectiveEndDate = event.endDate;
  state.eventHours = EventUtils::durationInHours(event.startDate, event.endDate);
  state.hourHeight = hourHeight;
  state.eventHeight = EventUtils::eventHeight(state.eventHours, hourHeight);
  state.yPosition = EventUtils::gridOffset(event.startDate, state.eventHeight, hourHeight);
  state.lightModeTextColor = "1A4A9E";
  state.darkModeTextColor = "BFD7FF";
  state.id = event.id;
  state.eventID = event.eventID;
  state.event = std::move(event);
  return state;
}

// A local calendar control that hands out one stored event and records the saves asked of it.
class RecordingLocalCalendar final : public AppleCalendarControl {
 public:
  struct Update {
    std::string eventID;
    std::vector<EKEventField> fields;
    std::optional<Platform::Date> occurrence;
    Platform::CalendarSpan span = Platform::CalendarSpan::thisEvent;
    bool operator==(const Update&) const = default;
  };

  RecordingLocalCalendar() : AppleCalendarControl(false) {}

  std::optional<ZelCore::Event> stored;  // what findEvent gives
  std::exception_ptr updateFailure;      // thrown by updateEvent when set
  mutable std::vector<std::pair<std::string, std::optional<Platform::Date>>> finds;
  mutable std::vector<Update> updates;

  Platform::Async<std::optional<ZelCore::Event>> findEvent(std::string eventID,
                                                           std::optional<Platform::Date> occurrence) const override {
    finds.emplace_back(std::move(eventID), occurrence);
    co_return stored;
  }
  Platform::Async<void> updateEvent(std::string eventID, std::vector<EKEventField> fields,
                                    std::optional<Platform::Date> occurrence, Platform::CalendarSpan span) const override {
    updates.push_back({std::move(eventID), std::move(fields), occurrence, span});
    if (updateFailure) std::rethrow_exception(updateFailure);
    co_return;
  }
};

// What the Google control was asked to change, and how it answers.
struct GoogleUpdates {
  struct Call {
    std::string email, calendarID, eventID;
    std::vector<GoogleCalendarEventField> fields;
    std::string sendUpdates;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  bool answer = true;
  std::exception_ptr failure;
};

inline Platform::Async<bool> recordGoogleUpdate(std::shared_ptr<GoogleUpdates> record, GoogleUpdates::Call call) {
  record->calls.push_back(std::move(call));
  if (record->failure) std::rethrow_exception(record->failure);
  co_return record->answer;
}

inline std::shared_ptr<GoogleCalendarControl> recordingGoogleControl(const std::shared_ptr<GoogleUpdates>& record) {
  GoogleCalendarControl::Handlers handlers = GoogleCalendarControl::stubHandlers();
  handlers.updateEvent = [record](std::string email, std::string calendarID, std::string eventID,
                                  std::vector<GoogleCalendarEventField> fields, std::string sendUpdates) {
    return recordGoogleUpdate(record, {std::move(email), std::move(calendarID), std::move(eventID), std::move(fields),
                                       std::move(sendUpdates)});
  };
  return std::make_shared<GoogleCalendarControl>(std::move(handlers));
}

}  // namespace Vorna::EventItemsTesting
