// The writing half of the local calendar control: creation, field changes, moves and deletion.
// After each store write "allEvents" follows the store in one lock section, and a task writes the
// cache at once.

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleEventCacheCalls.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "core/Sources/Models/EventRecurrence.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/CalendarStore/CalendarStore.hpp"
#include "platform/CalendarStore/RRuleCheck.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

using Events = Platform::IdentifiedArray<ZelCore::Event>;

// Writes "allEvents" into the cache file now, in a task of its own.
void saveCacheNow() {
  Platform::spawn(AppleEventCacheCalls::saveNow(), Platform::TaskPriority::userInitiated);
}

// The same, first taking out of the cache the entries a save took out of "allEvents" (the old
// occurrences of a series read again), so that they do not come back at the next start.
void saveCacheWithout(std::unordered_set<std::string> left) {
  if (left.empty()) {
    saveCacheNow();
    return;
  }
  Platform::spawn(
      [left = std::move(left)]() mutable -> Platform::Async<void> {
        auto removing = AppleEventCacheCalls::removeEvents(std::move(left), {}, {});
        co_await std::move(removing);
        auto saving = AppleEventCacheCalls::saveNow();
        co_await std::move(saving);
      },
      Platform::TaskPriority::userInitiated);
}

// Why a repeat change of one occurrence is refused.
constexpr std::string_view repeatOfOneOccurrence =
    "A repeat change applies to the whole series: save it for this and the following events, or for all events.";

Platform::Date occurrenceStart(const ZelCore::Event& event) { return event.originalStartTime.value_or(event.startDate); }

// The case's name, as the log names it.
std::string_view fieldName(const EKEventField& field) {
  constexpr std::array<std::string_view, 11> names = {"title",    "startDate", "endDate",  "location",
                                                      "notes",    "url",       "calendarID", "color",
                                                      "isAllDay", "attendees", "recurrence"};
  static_assert(names.size() == std::variant_size_v<EKEventField::Change>);
  return names.at(field.change.index());
}

}  // namespace

std::optional<Platform::StoreRecurrenceRule> AppleCalendarControl::makeRecurrenceRule(std::string_view line) {
  // A line libical would not keep as written never reaches a file.
  if (!Platform::isWellFormedRRule(line)) return std::nullopt;
  const auto recurrence = ZelCore::Recurrence::fromRRule(line);
  if (!recurrence) return std::nullopt;
  Platform::StoreRecurrenceRule rule;
  rule.interval = static_cast<int>(recurrence->interval());
  RecurrenceParts parts;
  using Frequency = ZelCore::Recurrence::Frequency;
  switch (recurrence->frequency) {
    case Frequency::daily:
      rule.frequency = Platform::RecurrenceFrequency::daily;
      break;
    case Frequency::weekly:
      rule.frequency = Platform::RecurrenceFrequency::weekly;
      if (!recurrence->weeklyDays.empty()) {
        parts.daysOfTheWeek.emplace();
        for (const auto weekday : recurrence->weeklyDays) parts.daysOfTheWeek->push_back(static_cast<int>(weekday) + 1);
      }
      break;
    case Frequency::monthly:
      rule.frequency = Platform::RecurrenceFrequency::monthly;
      parts = monthlyRecurrenceParts(recurrence->monthly);
      break;
    case Frequency::yearly:
      rule.frequency = Platform::RecurrenceFrequency::yearly;
      parts = yearlyRecurrenceParts(recurrence->yearly);
      break;
  }
  for (const int day : parts.daysOfTheWeek.value_or(std::vector<int>{})) rule.daysOfTheWeek.push_back({day, 0});
  rule.daysOfTheMonth = parts.daysOfTheMonth.value_or(std::vector<int>{});
  rule.monthsOfTheYear = parts.monthsOfTheYear.value_or(std::vector<int>{});
  rule.setPositions = parts.setPositions.value_or(std::vector<int>{});
  // The task rule reader keeps no end; the line's COUNT or UNTIL does.
  if (const auto ends = ZelCore::EventRecurrence::parse(line)) {
    if (ends->until) {
      rule.recurrenceEnd = Platform::RecurrenceEnd{.endDate = ends->until};
    } else if (ends->count && *ends->count > 0) {
      rule.recurrenceEnd = Platform::RecurrenceEnd{.occurrenceCount = static_cast<int>(*ends->count)};
    }
  }
  return rule;
}

std::string AppleCalendarControl::addEventNow(const ZelCore::Event& event) const {
  Platform::StoreEvent created = store().newEvent();
  created.calendar = writableCalendar(event.calendarID);
  created.title = event.title;
  created.startDate = event.startDate;
  created.endDate = event.endDate;
  created.isAllDay = event.isAllDay;
  if (!event.notes.empty()) created.notes = event.notes;
  created.location = event.location;
  created.url = event.url;
  if (event.recurrence) {
    Platform::StoreRecurrenceRules::List rules;
    for (const auto& line : *event.recurrence) {
      if (auto rule = makeRecurrenceRule(line)) rules.push_back(std::move(*rule));
    }
    if (!rules.empty()) created.recurrenceRules = std::move(rules);
  }
  store().saveEvent(created, Platform::CalendarSpan::thisEvent);
  publishing_->ownWrites.fetch_add(1);
  ZelCore::Event saved = ZelCore::Event::fromEventKit(created, occurrenceKey(created));
  const std::string id = saved.id;
  if (created.hasRecurrenceRules()) {
    // A new series shows all its occurrences of the shown weeks and the weeks around at once.
    (void)refreshSeriesNow(saved, std::nullopt, saved.originalStartTime);
    return id;
  }
  Platform::Shared(SharedKeys::allEvents).withLock([&](Events& events) { events.append(std::move(saved)); });
  return id;
}

Platform::Async<std::string> AppleCalendarControl::addEvent(ZelCore::Event event) const {
  auto adding = onActor([this, event = std::move(event)] { return addEventNow(event); });
  std::string id = co_await std::move(adding);
  saveCacheNow();
  co_return id;
}

std::unordered_set<std::string> AppleCalendarControl::saveEvent(Platform::StoreEvent& event,
                                                                Platform::CalendarSpan span) const {
  const std::optional<std::string> previousID =
      event.eventIdentifier().empty() ? std::nullopt : std::optional(event.eventIdentifier());
  const std::string itemID = event.calendarItemIdentifier();
  const bool wasSeries = event.hasRecurrenceRules() || event.isDetached();
  const std::optional<Platform::Date> previousOccurrence = event.occurrenceDate();
  try {
    store().saveEvent(event, span);
  } catch (const std::exception& error) {
    logger_.error("Error saving event: {}", Platform::priv(error.what()));
    throw;
  }
  publishing_->ownWrites.fetch_add(1);
  // The store refreshed the value in place: it is the saved occurrence (or, after a split, the
  // first occurrence of the new series).
  ZelCore::Event refreshed = ZelCore::Event::fromEventKit(event, occurrenceKey(event));
  if (wasSeries || event.hasRecurrenceRules() || span == Platform::CalendarSpan::futureEvents) {
    return refreshSeriesNow(refreshed, previousID, previousOccurrence);
  }
  Platform::Shared(SharedKeys::allEvents).withLock([&](Events& events) {
    auto [merged, changed] = mergeRefreshedEvent(std::vector<ZelCore::Event>(events.begin(), events.end()), refreshed,
                                                 previousID, itemID);
    // The store keeps a series in one file, so every occurrence is where the saved one is.
    for (auto& entry : merged) {
      if (!entry.source.isGoogle() && entry.eventID == refreshed.eventID &&
          (entry.calendarID != refreshed.calendarID || entry.color != refreshed.color)) {
        entry.calendarID = refreshed.calendarID;
        entry.color = refreshed.color;
        changed = true;
      }
    }
    if (changed) events = Events(std::move(merged));
  });
  return {};
}

std::unordered_set<std::string> AppleCalendarControl::refreshSeriesNow(
    const ZelCore::Event& saved, const std::optional<std::string>& previousID,
    std::optional<Platform::Date> previousOccurrence) const {
  std::unordered_set<std::string> seriesIDs{saved.eventID};
  if (previousID) seriesIDs.insert(*previousID);
  const auto ofSeries = [&](const ZelCore::Event& entry) {
    return !entry.source.isGoogle() && seriesIDs.contains(entry.eventID);
  };
  // Everything the list holds of the series is read again, and the shown days with a week on
  // either side, where a new or moved series shows next (two reads when they lie apart).
  Platform::Date from = saved.startDate, to = saved.endDate;
  for (const auto& entry : Platform::Shared(SharedKeys::allEvents).value()) {
    if (!ofSeries(entry)) continue;
    if (entry.startDate < from) from = entry.startDate;
    if (to < entry.endDate) to = entry.endDate;
  }
  // A series moved in time takes its occurrences with it: the span moves by as much.
  if (previousOccurrence && saved.originalStartTime) {
    const double shift = saved.originalStartTime->timeIntervalSince(*previousOccurrence);
    from = from.addingTimeInterval(std::min(0.0, shift));
    to = to.addingTimeInterval(std::max(0.0, shift));
  }
  std::vector<ZelCore::Event> fresh = eventsInRangeNow(from, to);
  if (const auto shown = shownWeeks(); shown && (shown->first < from || to < shown->second)) {
    std::vector<ZelCore::Event> around = eventsInRangeNow(shown->first, shown->second);
    fresh.insert(fresh.end(), std::make_move_iterator(around.begin()), std::make_move_iterator(around.end()));
  }
  std::erase_if(fresh, [&](const ZelCore::Event& event) { return !ofSeries(event); });
  ZelCore::keepFirstOfEachOccurrence(fresh);

  std::unordered_set<std::string> left;
  Platform::Shared(SharedKeys::allEvents).withLock([&](Events& events) {
    // The saved occurrence keeps the id its entry had, which the editor holds it by, unless
    // another occurrence now has that id as its own.
    std::optional<std::string> lent;
    for (const auto& entry : events) {
      if (ofSeries(entry) && previousOccurrence && entry.originalStartTime == previousOccurrence) lent = entry.id;
    }
    if (lent && std::ranges::any_of(fresh, [&](const ZelCore::Event& event) { return event.id == *lent; })) lent.reset();
    std::vector<ZelCore::Event> list;
    list.reserve(events.size() + fresh.size());
    for (const auto& entry : events) {
      if (ofSeries(entry)) {
        left.insert(entry.id);
      } else {
        list.push_back(entry);
      }
    }
    for (auto& event : fresh) {
      if (lent && event.eventID == saved.eventID && event.originalStartTime == saved.originalStartTime) {
        event.id = *std::exchange(lent, std::nullopt);
      }
      left.erase(event.id);
      list.push_back(std::move(event));
    }
    events = Events(std::move(list));
  });
  return left;
}

std::optional<std::pair<Platform::Date, Platform::Date>> AppleCalendarControl::shownWeeks() {
  const Platform::Date start = Platform::Shared(SharedKeys::displayStartDate).value();
  const Platform::Date end = Platform::Shared(SharedKeys::displayEndDate).value();
  const Platform::Calendar calendar = Platform::Calendar::autoupdatingCurrent();
  const auto before = calendar.dateByAdding(Platform::CalendarComponent::day, -7, calendar.startOfDay(start));
  const auto after = calendar.dateByAdding(Platform::CalendarComponent::day, 8, calendar.startOfDay(end));
  if (!before || !after || !(*before < *after)) return std::nullopt;
  return std::pair{*before, *after};
}

Platform::Async<bool> AppleCalendarControl::moveEvent(std::string eventID, std::string calendarID) const {
  std::unordered_set<std::string> left;
  auto moving = onActor([this, &left, eventID = std::move(eventID), calendarID = std::move(calendarID)] {
    if (!usesCalendarFolder_) return false;
    const auto target = store().calendarWithIdentifier(calendarID);
    if (!target) return false;
    auto event = store().eventWithIdentifier(eventID);
    if (!event) return false;
    event->calendar = *target;
    try {
      left = saveEvent(*event, Platform::CalendarSpan::thisEvent);
    } catch (const std::exception& error) {
      logger_.error("Error updating event calendar: {}", Platform::priv(error.what()));
      WarningHelper::showWarning("Error moving event", std::nullopt, WarningType::error);
      return false;
    }
    return true;
  });
  const bool moved = co_await std::move(moving);
  if (moved) saveCacheWithout(std::move(left));
  co_return moved;
}

std::unordered_set<std::string> AppleCalendarControl::updateEventNow(const std::string& eventID,
                                                                     const std::vector<EKEventField>& fields,
                                                                     std::optional<Platform::Date> occurrence,
                                                                     Platform::CalendarSpan span) const {
  // A series' rules belong to the series: an edit of one occurrence alone cannot carry them, and
  // writing them there would make an exception that repeats on its own. The whole save is refused
  // before anything is written, so the other fields do not land without the repeat change.
  const bool oneOccurrence = occurrence && span == Platform::CalendarSpan::thisEvent;
  if (oneOccurrence && std::ranges::any_of(fields, [](const EKEventField& field) {
        return std::holds_alternative<EKEventField::Recurrence>(field.change);
      })) {
    logger_.error("Unsupported field: {}", Platform::pub("recurrence"));
    throw Platform::CalendarStoreError(Platform::CalendarStoreError::Code::invalidSpan,
                                       std::string(repeatOfOneOccurrence));
  }
  auto event = storeEvent(eventID, occurrence);
  if (!event) {
    logger_.error("EKEvent with ID {} not found", Platform::priv(eventID));
    throw Platform::CalendarStoreError(Platform::CalendarStoreError::Code::eventNotFound,
                                       "The event is no longer in the calendar.");
  }
  for (const auto& field : fields) {
    std::visit(
        [&](const auto& change) {
          using Change = std::decay_t<decltype(change)>;
          if constexpr (std::is_same_v<Change, EKEventField::Title>) {
            event->title = change.text;
          } else if constexpr (std::is_same_v<Change, EKEventField::StartDate>) {
            event->startDate = change.date;
          } else if constexpr (std::is_same_v<Change, EKEventField::EndDate>) {
            event->endDate = change.date;
          } else if constexpr (std::is_same_v<Change, EKEventField::Location>) {
            event->location = change.text;
            event->structuredLocation.reset();
          } else if constexpr (std::is_same_v<Change, EKEventField::Notes>) {
            event->notes = change.text;
          } else if constexpr (std::is_same_v<Change, EKEventField::Url>) {
            event->url = change.url;
          } else if constexpr (std::is_same_v<Change, EKEventField::CalendarID>) {
            // A calendar change moves the event (its whole series) as a move does; a calendar
            // that is gone leaves it where it is.
            if (const auto target = store().calendarWithIdentifier(change.id)) event->calendar = *target;
          } else if constexpr (std::is_same_v<Change, EKEventField::IsAllDay>) {
            event->isAllDay = change.value;
          } else if constexpr (std::is_same_v<Change, EKEventField::Recurrence>) {
            Platform::StoreRecurrenceRules::List rules;
            for (const auto& line : change.rules) {
              if (auto rule = makeRecurrenceRule(line)) rules.push_back(std::move(*rule));
            }
            event->recurrenceRules = std::move(rules);
          } else {
            // Local calendars keep no attendees the program writes, and take their colour from the
            // calendar.
            logger_.error("Unsupported field: {}", Platform::pub(fieldName(field)));
          }
        },
        field.change);
  }
  return saveEvent(*event, span);
}

Platform::Async<void> AppleCalendarControl::updateEvent(std::string eventID, std::vector<EKEventField> fields,
                                                        std::optional<Platform::Date> occurrence,
                                                        Platform::CalendarSpan span) const {
  auto updating = onActor([this, eventID = std::move(eventID), fields = std::move(fields), occurrence, span] {
    return updateEventNow(eventID, fields, occurrence, span);
  });
  saveCacheWithout(co_await std::move(updating));
}

std::vector<ZelCore::Event> AppleCalendarControl::deleteEventNow(const ZelCore::Event& event,
                                                                 Platform::CalendarSpan span) const {
  auto stored = storeEvent(event.eventID, event.originalStartTime);
  if (!stored) {
    logger_.error("EKEvent with ID {} not found", Platform::priv(event.eventID));
    throw Platform::CalendarStoreError(Platform::CalendarStoreError::Code::eventNotFound,
                                       "The event is no longer in the calendar.");
  }
  store().removeEvent(*stored, span);
  publishing_->ownWrites.fetch_add(1);
  std::vector<ZelCore::Event> removed;
  const Platform::Date from = occurrenceStart(event);
  Platform::Shared(SharedKeys::allEvents).withLock([&](Events& events) {
    if (span == Platform::CalendarSpan::thisEvent) {
      if (auto entry = events.remove(event.id)) removed.push_back(std::move(*entry));
      return;
    }
    // This and the later occurrences: the earlier ones stay in the series and in the list.
    events.removeIf([&](const ZelCore::Event& entry) {
      if (entry.source.isGoogle() || entry.eventID != event.eventID || occurrenceStart(entry) < from) return false;
      removed.push_back(entry);
      return true;
    });
  });
  return removed;
}

Platform::Async<void> AppleCalendarControl::deleteEvent(ZelCore::Event event, Platform::CalendarSpan span) const {
  auto deleting = onActor([this, event, span] { return deleteEventNow(event, span); });
  const std::vector<ZelCore::Event> removed = co_await std::move(deleting);
  Platform::spawn(
      [event = std::move(event), span, removed]() -> Platform::Async<void> {
        std::unordered_set<std::string> ids{event.id};
        for (const auto& entry : removed) ids.insert(entry.id);
        if (span == Platform::CalendarSpan::futureEvents) {
          // The cache may hold later occurrences that "allEvents" no longer does.
          auto reading = AppleEventCacheCalls::occurrenceIDsFrom(event.eventID, occurrenceStart(event));
          for (auto& id : co_await std::move(reading)) ids.insert(std::move(id));
        }
        auto removing = AppleEventCacheCalls::removeEvents(std::move(ids), {}, {});
        co_await std::move(removing);
        auto saving = AppleEventCacheCalls::saveNow();
        co_await std::move(saving);
      },
      Platform::TaskPriority::userInitiated);
}

}  // namespace Vorna
