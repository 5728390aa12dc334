#pragma once

// The week grid's store sync, the part that needs no widget: the window of days worth mapping, the
// snapshot of the shared collections it maps, and the mapping itself, which turns events, dated
// tasks and the availability overlay's busy times into the grid's records with the maps from record
// ids back to event ids. The controller takes the window and the snapshot on the main actor and runs
// `build` on a worker; everything here is pure and reads only its arguments.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/Sources/Data/Models/PlannerAvailabilityOverlayState.hpp"
#include "app/Sources/Planner/MacPlanner/AllDayEvent.hpp"
#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

struct WeekStoreSync {
  // How far the mapped window reaches beyond the displayed days, on each side.
  static constexpr int windowPaddingMonths = 2;

  // What one sync maps, taken on the main actor. The collections share their storage with the
  // shared keys (copy-on-write), so taking it copies nothing.
  struct Snapshot {
    Platform::IdentifiedArray<ZelCore::Event> events;
    Platform::IdentifiedArray<ZelCore::TaskDo> tasks;
    Platform::IdentifiedArray<ZelCore::Project> projects;
    PlannerAvailabilityOverlayState overlay;
    std::unordered_map<std::string, ZelCore::UserCalendar> calendarsByID;
    std::set<std::string> visibleCalendarIDs;
    Platform::TimeZone timeZone = Platform::TimeZone::current();  // the days of all-day records
    std::string accentHex;  // the colour of a task without a project
  };

  // The dates worth mapping, and whether the last applied sync already covered them.
  struct Window {
    Platform::Date start;
    Platform::Date end;
    bool alreadyCovered = false;
    bool operator==(const Window&) const = default;
  };

  // Records and maps of one sync. The record lists are shared and never changed in place, so the
  // controller, the canvas window and the overlay merge pass them on without copying.
  struct Result {
    std::shared_ptr<const std::vector<CalendarEvent>> timedEvents;
    std::shared_ptr<const std::vector<AllDayEvent>> allDayEvents;
    std::unordered_map<Platform::UUID, std::string> internalIdToExternalId;
    std::unordered_map<std::string, Platform::UUID> externalEventIDToInternalId;
  };

  // The overlay's busy times as records: the timed ones and the all-day ones, each list free of
  // repeated ids (the first stays).
  struct OverlayRecords {
    std::vector<CalendarEvent> timedEvents;
    std::vector<AllDayEvent> allDayEvents;
  };

  using Cancelled = std::function<bool()>;

  // The displayed days widened by two months each way in `calendar` (a bound that cannot be
  // formed stays the display date), and whether it lies inside the processed window.
  static Window storeSyncWindow(Platform::Date displayStart, Platform::Date displayEnd,
                                std::optional<Platform::Date> processedStart, std::optional<Platform::Date> processedEnd,
                                const Platform::Calendar& calendar);

  // Maps the snapshot's items that meet the window; nothing when `cancelled` answers true after
  // the event filter.
  static std::optional<Result> build(const Snapshot& snapshot, const Window& window, const Cancelled& cancelled = {});

  // The record id of an event: the UUID its id spells, else the seeded hash of its id and eventID.
  static Platform::UUID eventRecordUUID(const ZelCore::Event& event);
  // The record id of a participant's busy time: the seeded hash of "email|id|eventID".
  static Platform::UUID overlayItemUUID(std::string_view email, const ZelCore::Event& event);
  // The record of a task with a start and an end; none for a deleted task. A completed task takes
  // the colour of the project it came from.
  static std::optional<CalendarEvent> makeTaskCalendarEvent(const ZelCore::TaskDo& task,
                                                            const Platform::IdentifiedArray<ZelCore::Project>& projects,
                                                            std::string_view accentHex);
  // The entry that speaks for the overlay: the event editor's, else the planner toolbar's.
  static const PlannerAvailabilityOverlayEntry* activeEntry(const PlannerAvailabilityOverlayState& overlay);
  // Whether the active entry is in inspection mode (false without one).
  static bool isInspectionMode(const PlannerAvailabilityOverlayState& overlay);
  // The active entry's busy times, faded to half opacity; nothing once `cancelled` answers true.
  static std::optional<OverlayRecords> overlayRecords(const PlannerAvailabilityOverlayState& overlay,
                                                      const Platform::TimeZone& timeZone, const Cancelled& cancelled = {});
};

}  // namespace Vorna
