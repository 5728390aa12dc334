/*
 * Keeps the shared event list filled and bounded, prepares drafts and sends changes to an event's
 * provider. A fetch starts two separate pieces of work: a background task that merges cached
 * events into the list, and the local calendar control's own load. Creating or saving a draft only
 * stores it and selects it; no provider is called here. Updates go to Google or the local store
 * according to the event's source.
 */
#include "app/Sources/Data/Calendar/CalendarManager/CalendarManager.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarHydrationCoordinator.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/EventCacheManager.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/PlannerKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "core/Sources/Models/EventIdentity.hpp"
#include "core/Sources/Models/GoogleEventKey.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"

namespace Vorna {

namespace {

// Fills "allEvents" with the cached events of the window, unless the window was hydrated a moment
// ago; the hydration always finishes, in a task of its own.
Platform::Async<void> hydrate(std::shared_ptr<CalendarHydrationCoordinator> coordinator,
                              std::shared_ptr<EventCacheManager> cache, Platform::Date start, Platform::Date end) {
  // A refused call returns without finishing, since the window in flight belongs to another caller
  // or has only just been completed.
  if (!coordinator->beginHydration(start, end, CalendarManager::hydrationMinimumInterval)) co_return;
  try {
    auto reading = cache->cachedEventsInRange(start, end);
    const auto cached = ZelCore::uniqueByIdentity(co_await std::move(reading));
    // An empty result leaves the shared list untouched and its lock untaken.
    if (!cached.empty()) {
      Platform::Shared{SharedKeys::allEvents}.withLock([&cached](Platform::IdentifiedArray<ZelCore::Event>& events) {
        ZelCore::mergeByIdentity(events, cached);
      });
    }
  } catch (...) {
    // The cache logs its own failures; the window still counts as hydrated.
  }
  // Reached after success and failure alike. The task owns a reference to the coordinator and
  // passes the same bounds, which form the key the gate released the window under; until it runs,
  // the window stays in flight.
  Platform::spawn([coordinator, start, end] { coordinator->finishHydration(start, end); });
}

void showNoCalendarWarning() {
  WarningHelper::showWarning(CalendarManager::noCalendarWarning, std::nullopt, WarningType::info);
}

void selectDraft(ZelCore::Event draft) {
  // The ID is copied first because the next statement moves the draft away. The draft is stored
  // before the selection names it.
  const std::string id = draft.id;
  Platform::Shared{SharedKeys::draftEvent}.set(std::move(draft));
  Platform::Shared{SharedKeys::selectedEvents}.set({id});
}

// Sends the changed fields to the event's provider. For Google the result is what its control
// reports; for a local event it is true once the change and the cache save have completed, and
// failures arrive as exceptions.
Platform::Async<bool> updateThroughProvider(ZelCore::Event event, std::vector<CalendarEventField> fields,
                                            Platform::CalendarSpan span) {
  if (event.source.isGoogle()) {
    // A Google series is changed by its own operation, never through a span here.
    if (span != Platform::CalendarSpan::thisEvent) {
      // Thrown before any request is made, so a wrong span changes nothing.
      throw std::invalid_argument("A Google event is changed one occurrence at a time here");
    }
    const auto google = Platform::Dependency<GoogleCalendarControlKey>{}();
    auto updating = google->updateEvent(event.source.email().value_or(""), event.calendarID, ZelCore::googleEventID(event),
                                        CalendarEventField::googleFields(fields), "none");
    co_return co_await std::move(updating);
  }
  const auto local = Platform::Dependency<AppleCalendarControlKey>{}();
  auto updating = local->updateEvent(event.providerEventID(), CalendarEventField::eventKitFields(fields),
                                     event.originalStartTime, span);
  co_await std::move(updating);
  // Saving follows the update, so a failed update never reaches it.
  auto saving = Platform::Dependency<EventCacheManagerKey>{}()->saveNow();
  co_await std::move(saving);
  co_return true;
}

}  // namespace

// Returns without waiting for either source. The bounds are computed once here, so hydration
// begins and finishes with identical dates.
void CalendarManager::fetchEvents(CalendarFetchRange range, GoogleCalendarRequestPriority priority) {
  const Platform::Date start = range.startDate();
  const Platform::Date end = range.endDate();
  Platform::spawn(hydrate(Platform::Dependency<CalendarHydrationCoordinatorKey>{}(),
                          Platform::Dependency<EventCacheManagerKey>{}(), start, end),
                  Platform::TaskPriority::utility);
  Platform::Dependency<AppleCalendarControlKey>{}()->loadEvents(range, priority);
}

// Cuts the shared list down to its limit by dropping the events that start farthest, before or
// after, from the earlier display date.
void CalendarManager::trimEvents() {
  // The display dates are read before the list's lock is taken: never two keys' locks at once.
  const Platform::Date reference =
      std::min(Platform::Shared{SharedKeys::displayStartDate}.value(), Platform::Shared{SharedKeys::displayEndDate}.value());
  Platform::Shared{SharedKeys::allEvents}.withLock([reference](Platform::IdentifiedArray<ZelCore::Event>& events) {
    if (events.size() <= maxSharedEvents) return;
    std::vector<const ZelCore::Event*> byDistance;
    byDistance.reserve(events.size());
    for (const auto& event : events) byDistance.push_back(&event);
    std::stable_sort(byDistance.begin(), byDistance.end(), [reference](const ZelCore::Event* a, const ZelCore::Event* b) {
      const double distanceA = std::abs(a->startDate.timeIntervalSince(reference));
      const double distanceB = std::abs(b->startDate.timeIntervalSince(reference));
      // Equal distances favour the earlier start: around 12:00, events at 11:00 and 13:00 are both
      // 3600 s away, and the one at 13:00 is dropped first. Full ties keep the list's order.
      if (distanceA != distanceB) return distanceA < distanceB;
      return a->startDate < b->startDate;
    });
    // The IDs are copied out because the sorted pointers lead into the list and cannot be relied
    // on once removal begins.
    std::unordered_set<std::string> dropped;
    for (std::size_t index = maxSharedEvents; index < byDistance.size(); ++index) dropped.insert(byDistance[index]->id);
    events.removeIf([&dropped](const ZelCore::Event& event) { return dropped.contains(event.id); });
  });
}

// Prefers the default calendar if it is still listed and writable, then the first writable one in
// list order. None means no event can be created.
std::optional<ZelCore::UserCalendar> CalendarManager::writableCalendar(
    const std::optional<std::string>& defaultCalendarID,
    const Platform::IdentifiedArray<ZelCore::UserCalendar>& calendars) {
  if (defaultCalendarID) {
    if (const auto* chosen = calendars.find(*defaultCalendarID); chosen && chosen->canWrite()) return *chosen;
  }
  for (const auto& calendar : calendars) {
    if (calendar.canWrite()) return calendar;
  }
  return std::nullopt;
}

Platform::Async<void> CalendarManager::createEvent(std::optional<std::vector<GooglePersonSuggestion>> people,
                                                   Platform::Date start, Platform::Date end) {
  // "allCalendars" and the toolbar's people are read before "draftEvent" is written: never two
  // keys' locks at once.
  const auto calendar = writableCalendar(Platform::Shared{SharedKeys::defaultCalendarID}.value(),
                                         Platform::Shared{SharedKeys::allCalendars}.value());
  if (!calendar) {
    showNoCalendarWarning();
    co_return;
  }
  // Only a missing list falls back to the toolbar's people; an empty one that was passed in
  // invites nobody.
  const auto invited = people ? std::move(*people) : Platform::Shared{SharedKeys::plannerMeetingContext}.value().selectedPeople;
  const auto uuid = Platform::Dependency<Platform::UUIDKey>{}();
  // The draft gets two separate UUIDs: this one is what the selection refers to.
  const std::string id = uuid().uuidString();
  const std::string eventID = uuid().uuidString();
  // Designated initialisers must follow the order in which the fields are declared, so a new field
  // goes in its declared place.
  ZelCore::Event draft(ZelCore::Event::Init{
      .autoDeclineMode = std::nullopt,
      .attendees = GooglePersonSuggestion::asParticipants(invited, calendar->calendarSource.email(), std::nullopt),
      .calendarID = calendar->id,
      .color = calendar->color,
      .creator = std::nullopt,
      .endDate = end,
      .eventID = eventID,
      .id = id,
      .isAllDay = false,
      .location = std::nullopt,
      .notes = "",
      .organizer = std::nullopt,
      .position = 0,
      .recurrence = std::nullopt,
      .recurringEventId = std::nullopt,
      .source = calendar->calendarSource,
      .startDate = start,
      .status = ZelCore::EventStatus::confirmed,
      .title = "",
      .type = ZelCore::EventType::defaultEvent,
      .url = std::nullopt,
  });
  selectDraft(std::move(draft));
}

// Requires only that the event's calendar is in the list; otherwise the current draft and
// selection stay as they are.
Platform::Async<void> CalendarManager::saveDraftEvent(ZelCore::Event event) {
  if (!Platform::Shared{SharedKeys::allCalendars}.value().find(event.calendarID)) {
    showNoCalendarWarning();
    co_return;
  }
  selectDraft(std::move(event));
}

Platform::Async<bool> CalendarManager::updateEvent(const ZelCore::Event& event, std::vector<CalendarEventField> fields,
                                                   Platform::CalendarSpan span) {
  // The event is copied into the coroutine's parameter during this call, so the caller's reference
  // need not outlive it.
  return updateThroughProvider(event, std::move(fields), span);
}

}  // namespace Vorna
