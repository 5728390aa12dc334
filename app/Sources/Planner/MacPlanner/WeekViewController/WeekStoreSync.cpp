/*
 * Builds the week grid's timed and all-day record lists from a snapshot of events, tasks and the
 * availability overlay. `storeSyncWindow` first pads the displayed dates and tells whether that
 * span was already processed; `build` then filters by the window, converts the events, and appends
 * overlay records and tasks. Record ids are derived from the source ids, so views can match
 * records between builds. Cancellation gives no result at all, never a partial one.
 */
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekStoreSync.hpp"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "platform/Crypto/SeededHash.hpp"

namespace Vorna {

namespace {

constexpr double overlayOpacity = 0.5;
constexpr std::string_view deletedProjectID = "deleted";
constexpr std::string_view completedProjectID = "completed";
constexpr std::string_view untitledTask = "Task";

bool wasCancelled(const WeekStoreSync::Cancelled& cancelled) { return cancelled && cancelled(); }

// Both ends are inclusive: an item that ends exactly at the window's start is kept.
bool meets(Platform::Date start, Platform::Date end, const WeekStoreSync::Window& window) {
  return end >= window.start && start <= window.end;
}

}  // namespace

WeekStoreSync::Window WeekStoreSync::storeSyncWindow(Platform::Date displayStart, Platform::Date displayEnd,
                                                     std::optional<Platform::Date> processedStart,
                                                     std::optional<Platform::Date> processedEnd,
                                                     const Platform::Calendar& calendar) {
  using Component = Platform::Calendar::Component;
  Window window;
  // If the month shift fails, that side falls back to the displayed date, so the window is
  // narrower but still usable.
  window.start = calendar.dateByAdding(Component::month, -windowPaddingMonths, displayStart).value_or(displayStart);
  window.end = calendar.dateByAdding(Component::month, windowPaddingMonths, displayEnd).value_or(displayEnd);
  // Covered means the padded window, not just the displayed days, lies inside the processed span;
  // a missing bound means not covered. `build` does not read this flag, so skipping the work is up
  // to the caller.
  window.alreadyCovered = processedStart && processedEnd && window.start >= *processedStart && window.end <= *processedEnd;
  return window;
}

Platform::UUID WeekStoreSync::eventRecordUUID(const ZelCore::Event& event) {
  // An id that is a UUID already is used as it is; others are hashed together with `eventID`.
  if (const auto parsed = Platform::UUID::fromString(event.id)) return *parsed;
  return CalendarEvent::uuidOfHash(Platform::seededHash(event.id, event.eventID));
}

// The email is part of the key, so one meeting shared by two participants gives each their own
// record. The separators keep neighbouring parts from running together: "ab" and "c" would
// otherwise read like "a" and "bc".
Platform::UUID WeekStoreSync::overlayItemUUID(std::string_view email, const ZelCore::Event& event) {
  std::string text;
  text.reserve(email.size() + event.id.size() + event.eventID.size() + 2);
  text.append(email).append("|").append(event.id).append("|").append(event.eventID);
  return CalendarEvent::uuidOfHash(Platform::seededHash(text));
}

std::optional<CalendarEvent> WeekStoreSync::makeTaskCalendarEvent(const ZelCore::TaskDo& task,
                                                                  const Platform::IdentifiedArray<ZelCore::Project>& projects,
                                                                  std::string_view accentHex) {
  if (!task.startDate || !task.endDate || task.projectID == deletedProjectID) return std::nullopt;
  const ZelCore::Project* project = nullptr;
  // A completed task keeps the colour of the project it was in before. If that one is not found,
  // the project it is in now is tried, then the accent colour.
  if (task.projectID == completedProjectID) project = projects.find(task.beforeDoneProjectID);
  if (project == nullptr) project = projects.find(task.projectID);
  CalendarEvent record;
  record.id = CalendarEvent::taskUUID(task.id);
  record.title = task.title.empty() ? std::string(untitledTask) : task.title;
  record.start = *task.startDate;
  record.end = *task.endDate;
  record.color = ZelCore::Color::fromPlatformHex(project != nullptr ? std::string_view(project->color) : accentHex);
  record.isTask = true;
  record.taskId = task.id;
  record.isDone = task.done;
  return record;
}

// The event editor's overlay wins over the toolbar's when both are present. The pointer leads into
// `overlay`, so it must not outlive it.
const PlannerAvailabilityOverlayEntry* WeekStoreSync::activeEntry(const PlannerAvailabilityOverlayState& overlay) {
  if (overlay.eventEditor) return &*overlay.eventEditor;
  if (overlay.plannerToolbar) return &*overlay.plannerToolbar;
  return nullptr;
}

bool WeekStoreSync::isInspectionMode(const PlannerAvailabilityOverlayState& overlay) {
  const auto* entry = activeEntry(overlay);
  return entry != nullptr && entry->interactionMode == PlannerOverlayInteractionMode::inspection;
}

// No active overlay gives empty lists, whereas an empty optional means cancelled; `build` gives up
// on the latter alone.
std::optional<WeekStoreSync::OverlayRecords> WeekStoreSync::overlayRecords(const PlannerAvailabilityOverlayState& overlay,
                                                                           const Platform::TimeZone& timeZone,
                                                                           const Cancelled& cancelled) {
  OverlayRecords records;
  const auto* entry = activeEntry(overlay);
  if (entry == nullptr) return records;
  std::unordered_set<Platform::UUID> seen;
  for (const auto& participant : entry->participants) {
    ZelCore::Color color = ZelCore::Color::fromHex(participant.colorHex);
    color.opacity = overlayOpacity;
    for (const auto& event : participant.events) {
      // Checked for each event, since the participants' lists together can be long.
      if (wasCancelled(cancelled)) return std::nullopt;
      const Platform::UUID id = overlayItemUUID(participant.email, event);
      // Two entries of one person's list can name the same event: the grid's views need unique ids.
      if (!seen.insert(id).second) continue;
      if (event.isAllDay) {
        AllDayEvent record = AllDayEvent::fromEvent(id, event, timeZone);
        record.color = color;
        record.isInteractive = false;
        records.allDayEvents.push_back(std::move(record));
        continue;
      }
      CalendarEvent record = CalendarEvent::fromEvent(id, event, std::nullopt);
      // The participant's colour at half opacity replaces the event's own, so the overlay stands
      // apart from the user's records.
      record.color = color;
      // Reply status and attendees are dropped and interaction is turned off: the record shows a
      // busy time, not an event to open or edit.
      record.selfStatus.reset();
      record.attendees = nullptr;
      record.isInteractive = false;
      records.timedEvents.push_back(std::move(record));
    }
  }
  return records;
}

std::optional<WeekStoreSync::Result> WeekStoreSync::build(const Snapshot& snapshot, const Window& window,
                                                          const Cancelled& cancelled) {
  // Pointers avoid copying events that are only being filtered; they lead into `snapshot`, which
  // must stay unchanged until the build ends.
  std::vector<const ZelCore::Event*> retained;
  for (const auto& event : snapshot.events) {
    if (meets(event.startDate, event.endDate, window) && snapshot.visibleCalendarIDs.contains(event.calendarID)) {
      retained.push_back(&event);
    }
  }
  if (wasCancelled(cancelled)) return std::nullopt;

  std::vector<const ZelCore::TaskDo*> tasks;
  for (const auto& task : snapshot.tasks) {
    // A task needs both dates to be placed, and unlike events it is not filtered by calendar.
    if (task.startDate && task.endDate && meets(*task.startDate, *task.endDate, window)) tasks.push_back(&task);
  }

  Result result;
  std::vector<CalendarEvent> timed;
  std::vector<AllDayEvent> allDay;
  timed.reserve(retained.size() + tasks.size());
  // A starting guess of one all-day event in four; the list grows if there are more.
  allDay.reserve(retained.size() / 4);
  result.internalIdToExternalId.reserve(retained.size());
  result.externalEventIDToInternalId.reserve(retained.size());
  for (const ZelCore::Event* event : retained) {
    const Platform::UUID id = eventRecordUUID(*event);
    // Never operator[]: a UUID made by default draws random bytes from the kernel, one call each.
    result.internalIdToExternalId.insert_or_assign(id, event->id);
    // If two events share an external id, the later one wins here. Overlay records and tasks enter
    // neither map, so their ids cannot be resolved through them.
    result.externalEventIDToInternalId.insert_or_assign(event->id, id);
    if (event->isAllDay) {
      allDay.push_back(AllDayEvent::fromEvent(id, *event, snapshot.timeZone));
      // All-day records take no calendar name, so the lookup below is for timed events alone.
      continue;
    }
    std::optional<std::string> calendarName;
    if (const auto found = snapshot.calendarsByID.find(event->calendarID); found != snapshot.calendarsByID.end()) {
      calendarName = found->second.title;
    }
    timed.push_back(CalendarEvent::fromEvent(id, *event, std::move(calendarName)));
  }

  auto overlay = overlayRecords(snapshot.overlay, snapshot.timeZone, cancelled);
  if (!overlay) return std::nullopt;
  // Order in the timed list: own events, then overlay, then tasks.
  std::ranges::move(overlay->timedEvents, std::back_inserter(timed));
  std::ranges::move(overlay->allDayEvents, std::back_inserter(allDay));

  for (const ZelCore::TaskDo* task : tasks) {
    // Tasks in the deleted project come back empty and drop out here, although they passed the
    // window filter.
    if (auto record = makeTaskCalendarEvent(*task, snapshot.projects, snapshot.accentHex)) timed.push_back(std::move(*record));
  }
  // Frozen behind shared pointers, so readers such as a canvas snapshot can hold a list without
  // copying its records.
  result.timedEvents = std::make_shared<const std::vector<CalendarEvent>>(std::move(timed));
  result.allDayEvents = std::make_shared<const std::vector<AllDayEvent>>(std::move(allDay));
  return result;
}

}  // namespace Vorna
