// The reading half of the local calendar control: conversion, queries, look-ups and calendars.

#include <unordered_set>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/HugePageAdvice.hpp"
#include "platform/CalendarStore/CalendarStore.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"
#include "app/Sources/Data/Calendar/CalendarFiles/CalendarFileKeys.hpp"

namespace Vorna {

namespace {

// Which store calendars the program reads: the local source's, an iCloud account's and birthdays.
// Every folder of the store is the one local source, so all of them pass; the rule stays so that a
// store with other sources keeps the program's choice.
bool isSupportedCalendar(const Platform::StoreCalendar& calendar) {
  using Type = Platform::CalendarSourceType;
  return calendar.source.sourceType == Type::local ||
         (calendar.source.sourceType == Type::calDAV && calendar.source.title == "iCloud") ||
         calendar.type == Platform::CalendarType::birthday;
}

struct DayBounds {
  Platform::Date start, end;
};

std::optional<DayBounds> dayOf(Platform::Date date) {
  const Platform::Calendar calendar = Platform::Calendar::autoupdatingCurrent();
  const Platform::Date start = calendar.startOfDay(date);
  const auto end = calendar.dateByAdding(Platform::CalendarComponent::day, 1, start);
  if (!end) return std::nullopt;
  return DayBounds{start, *end};
}

}  // namespace

namespace {

// A visitor of store values that converts each as the query hands it out into `converted`: years
// of a heavy calendar would otherwise be a list of store values as long as the converted one,
// made and dropped at once.
Platform::CalendarStore::EventVisitor converting(ZelCore::StoreEventConverter& converter,
                                                 std::vector<ZelCore::Event>& converted) {
  converter.beginQuery();
  return [&converter, &converted](const Platform::StoreEvent& event, std::size_t index, std::size_t count) {
    if (index == 0 && count > converted.capacity()) {
      converted.reserve(count);
      // Years of a heavy calendar make a list of a hundred megabytes, whose page faults would
      // cost several times the store's own query.
      Platform::adviseHugePages(converted.data(), converted.capacity() * sizeof(ZelCore::Event));
    }
    if (!event.calendar || !isSupportedCalendar(*event.calendar)) return;
    converter.convertOccurrence(event, converted.emplace_back());
  };
}

}  // namespace

std::vector<ZelCore::Event> AppleCalendarControl::eventsInRangeNow(Platform::Date start, Platform::Date end) const {
  if (!usesCalendarFolder_) return {};
  Platform::CalendarStore& calendars = store();
  std::vector<ZelCore::Event> converted;
  calendars.visitEventsMatching(calendars.predicateForEvents(start, end, std::nullopt),
                                converting(strand_->converter, converted));
  return converted;
}

std::optional<std::vector<ZelCore::Event>> AppleCalendarControl::eventsBeforeFirstReadNow(Platform::Date start,
                                                                                         Platform::Date end) const {
  if (!usesCalendarFolder_ || !strand_->store) return std::nullopt;
  Platform::CalendarStore& calendars = *strand_->store;
  std::vector<ZelCore::Event> converted;
  if (!calendars.visitEventsBeforeFirstRead(calendars.predicateForEvents(start, end, std::nullopt),
                                            converting(strand_->converter, converted),
                                            [this] { takeStoredAccountEmails(); })) {
    return std::nullopt;
  }
  return converted;
}

std::vector<ZelCore::Event> AppleCalendarControl::eventsOnDayNow(Platform::Date date) const {
  const auto day = dayOf(date);
  if (!day) throw std::runtime_error("Invalid date range");
  return eventsInRangeNow(day->start, day->end);
}

Platform::Async<std::vector<ZelCore::Event>> AppleCalendarControl::eventsOnDay(Platform::Date date) const {
  return onActor([this, date] { return eventsOnDayNow(date); });
}

Platform::Async<std::vector<ZelCore::Event>> AppleCalendarControl::eventsInRange(Platform::Date start,
                                                                                 Platform::Date end) const {
  return onActor([this, start, end] { return eventsInRangeNow(start, end); });
}

std::optional<Platform::StoreEvent> AppleCalendarControl::storeEvent(const std::string& eventID,
                                                                     std::optional<Platform::Date> occurrence) const {
  if (!usesCalendarFolder_) return std::nullopt;
  Platform::CalendarStore& calendars = store();
  if (occurrence) {
    // The occurrence the caller holds, not the first of its series.
    if (auto found = calendars.occurrence(eventID, *occurrence)) return found;
  }
  std::optional<Platform::StoreEvent> found = calendars.eventWithIdentifier(eventID);
  constexpr std::string_view itemPrefix = "apple-item:";
  if (!found && eventID.starts_with(itemPrefix)) {
    auto item = calendars.calendarItemWithIdentifier(std::string_view(eventID).substr(itemPrefix.size()));
    if (item) {
      if (auto* event = std::get_if<Platform::StoreEvent>(&*item)) found = std::move(*event);
    }
  }
  // An occurrence a series no longer has (moved or deleted since it was read) is no other one of
  // it: standing in the first would change or delete an occurrence the user did not choose. Only
  // an event that does not repeat is itself whatever date the caller read it at.
  if (found && occurrence && (found->hasRecurrenceRules() || found->isDetached())) return std::nullopt;
  return found;
}

std::optional<ZelCore::Event> AppleCalendarControl::findEventNow(const std::string& eventID,
                                                                 std::optional<Platform::Date> occurrence) const {
  if (auto event = storeEvent(eventID, occurrence)) {
    return ZelCore::Event::fromEventKit(*event, occurrenceKey(*event));
  }
  logger_.error("EKEvent with ID {} not found", Platform::priv(eventID));
  return std::nullopt;
}

Platform::Async<std::optional<ZelCore::Event>> AppleCalendarControl::findEvent(
    std::string eventID, std::optional<Platform::Date> occurrence) const {
  return onActor([this, eventID = std::move(eventID), occurrence] { return findEventNow(eventID, occurrence); });
}

Platform::Async<std::optional<ZelCore::Event>> AppleCalendarControl::findOccurrence(std::string eventIdentifier,
                                                                                    Platform::Date date) const {
  return onActor([this, eventIdentifier = std::move(eventIdentifier), date]() -> std::optional<ZelCore::Event> {
    const auto day = dayOf(date);
    if (!day || !usesCalendarFolder_) return std::nullopt;
    Platform::CalendarStore& calendars = store();
    for (const auto& event : calendars.eventsMatching(calendars.predicateForEvents(day->start, day->end, std::nullopt))) {
      if (event.eventIdentifier() == eventIdentifier) return ZelCore::Event::fromEventKit(event, occurrenceKey(event));
    }
    return std::nullopt;
  });
}

std::vector<ZelCore::UserCalendar> AppleCalendarControl::fetchCalendarsNow() const {
  if (!usesCalendarFolder_) return {};
  Platform::CalendarStore& calendars = store();
  std::vector<ZelCore::UserCalendar> listed;
  const auto found = calendars.calendarsForEvents();
  for (const auto& calendar : found) {
    if (isSupportedCalendar(calendar)) listed.push_back(ZelCore::UserCalendar::fromEventKit(calendar));
  }
  // The files that could not be read are listed with the calendars, until they change.
  auto unreadable = CalendarFileProblem::unreadableFiles(calendars.problems(), found);
  if (Platform::Shared(CalendarFileKeys::unreadableFiles).value() != unreadable) {
    Platform::Shared(CalendarFileKeys::unreadableFiles).set(std::move(unreadable));
  }
  // Only a listing of a readable folder says which calendars are gone; without access it is empty.
  const bool complete = calendars.authorizationStatus() == Platform::CalendarAuthorizationStatus::fullAccess;
  Platform::Shared(SharedKeys::allCalendars).withLock([&](Platform::IdentifiedArray<ZelCore::UserCalendar>& list) {
    for (auto calendar : listed) {
      if (const auto* held = list.find(calendar.id)) {
        calendar.isVisible = held->isVisible;  // the user's choice stays
      }
      list.upsert(std::move(calendar));
    }
    if (complete) {
      std::unordered_set<std::string> present;
      for (const auto& calendar : listed) present.insert(calendar.id);
      list.removeIf([&](const ZelCore::UserCalendar& calendar) {
        return !calendar.calendarSource.isGoogle() && !present.contains(calendar.id);
      });
    }
  });
  return listed;
}

Platform::Async<std::vector<ZelCore::UserCalendar>> AppleCalendarControl::fetchCalendars() const {
  return onActor([this] { return fetchCalendarsNow(); });
}

Platform::StoreCalendar AppleCalendarControl::writableCalendar(const std::string& requestedID) const {
  using Error = AppleCalendarCreationError;
  const std::optional<std::string> defaultID = Platform::Shared(SharedKeys::defaultCalendarID).value();
  std::vector<Platform::StoreCalendar> candidates;
  for (auto& calendar : store().calendarsForEvents()) {
    if (isSupportedCalendar(calendar) && calendar.allowsContentModifications) candidates.push_back(std::move(calendar));
  }
  const auto named = [&](const std::string& id) {
    return std::ranges::find(candidates, id, &Platform::StoreCalendar::calendarIdentifier);
  };
  if (!requestedID.empty()) {
    // A requested calendar that is gone or read-only is an error, not a reason to pick another.
    const auto found = named(requestedID);
    if (found == candidates.end()) throw Error(Error::Code::requestedCalendarUnavailable, requestedID);
    return *found;
  }
  if (defaultID) {
    if (const auto found = named(*defaultID); found != candidates.end()) return *found;
  }
  if (candidates.empty()) throw Error(Error::Code::noWritableCalendarAvailable, {});
  return candidates.front();
}

}  // namespace Vorna
