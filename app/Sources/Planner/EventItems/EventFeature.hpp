#pragma once

// One event item of a planner day column drawn as a card (EventView, AllDayEventView): its layout
// values, the bookkeeping of an edge resize that snaps to quarter hours, and the save of the new
// start or end with the event's own provider. A click selects the event; the owner marks it as
// dragged and reloads it from the local calendars. No reducer of the planner composes it: the
// grids draw their events on their own canvas.
//
// Whoever makes a card's state gives every field; this feature and the cards only read the
// layout values they do not set.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControlKey.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControlKey.hpp"
#include "app/Sources/Data/Models/DragKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "core/Sources/Models/Event.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/BindingAction.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

struct EventFeature {
  // The edge of the card being dragged.
  enum class EventEdge { bottom, top };

  // No edge drag makes an event shorter than this, in hours.
  static constexpr float minimumHours = 0.25F;
  static constexpr std::string_view saveFailedTitle = "Error updating event";

  struct State {
    Platform::Date date;                  // the day the card stands on
    std::optional<int> dayOffset;         // the owner's
    std::optional<int> dateOffset;        // the owner's
    std::string darkModeTextColor;        // hex text
    Platform::Shared<Platform::Date> displayStartDate{SharedKeys::displayStartDate};
    Platform::Shared<std::vector<std::string>> draggedEvents{SharedKeys::draggedEvents};
    Platform::Date effectiveStartDate;    // where the card's top stands on its day
    Platform::Date effectiveEndDate;      // the owner's
    ZelCore::Event event;
    double eventHeight = 0;               // points
    float eventHours = 0;                 // the length shown on the card
    std::string eventID;                  // the id the local calendars find the event by
    double hourHeight = 60;               // points per hour; positive
    float hoursToAdd = 0;                 // the resize in progress, a multiple of 0.25
    std::optional<std::string> icon;      // the owner's
    std::string id;                       // written into "selectedEvents"
    int indentationIndex = 0;             // nesting among overlapping events
    std::optional<float> initialDragOffset;  // the owner's
    bool isDragging = false;
    std::string lightModeTextColor;       // hex text
    int sameStartHourCount = 0;           // cards of the day starting in the same hour
    int sameStartHourIndex = 0;           // this card's place among them
    Platform::Shared<std::vector<std::string>> selectedEvents{SharedKeys::selectedEvents};
    Platform::Shared<std::optional<std::string>> selectedTask{SharedKeys::selectedTask};
    double timeXPosition = 0;             // the owner's
    double timeYPosition = 0;             // the owner's
    std::optional<double> verticalSizeBeforeResize;  // eventHeight at a resize's first change
    double xPosition = 0;                 // the owner's
    std::optional<double> xPositionBeforeDrag;       // the owner's
    std::optional<double> xPositionBeforeResize;     // the owner's
    double yPosition = 0;                 // the card's vertical centre in its day column
    std::optional<double> yPositionBeforeDrag;       // the owner's
    std::optional<double> yPositionBeforeResize;     // yPosition at a resize's first change

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, date, dayOffset, dateOffset, darkModeTextColor, displayStartDate, draggedEvents,
                 effectiveStartDate, effectiveEndDate, event, eventHeight, eventHours, eventID, hourHeight, hoursToAdd,
                 icon, id, indentationIndex, initialDragOffset, isDragging, lightModeTextColor, sameStartHourCount,
                 sameStartHourIndex, selectedEvents, selectedTask, timeXPosition, timeYPosition,
                 verticalSizeBeforeResize, xPosition, xPositionBeforeDrag, xPositionBeforeResize, yPosition,
                 yPositionBeforeDrag, yPositionBeforeResize)
  };

  using Binding = Platform::BindingAction<State>;
  // Every change of a drag on an edge: the vertical translation since the drag began, downwards
  // positive.
  struct OnBottomDrag {
    float yTranslation = 0;
    bool operator==(const OnBottomDrag&) const = default;
  };
  struct OnTopDrag {
    float yTranslation = 0;
    bool operator==(const OnTopDrag&) const = default;
  };
  // The end of an edge drag: the new start or end is saved.
  struct PerformLengthUpdate {
    EventEdge edge = EventEdge::bottom;
    bool operator==(const PerformLengthUpdate&) const = default;
  };
  // The event as reloaded, or as it was before a failed save.
  struct UpdateEventInfo {
    ZelCore::Event event;
    bool operator==(const UpdateEventInfo&) const = default;
  };
  using EventTapped = Platform::Tag<"eventTapped">;
  using OnDrag = Platform::Tag<"onDrag">;
  using UpdateEventPlannerFeature = Platform::Tag<"updateEventPlannerFeature">;
  using UpdateWeekDays = Platform::Tag<"updateWeekDays">;
  using Action = std::variant<Binding, OnBottomDrag, OnTopDrag, PerformLengthUpdate, UpdateEventInfo, EventTapped,
                              OnDrag, UpdateEventPlannerFeature, UpdateWeekDays>;
  using Effect = Platform::Effect<Action>;

  Platform::Logger logger{"EventFeature"};
  Platform::Dependency<AppleCalendarControlKey> appleCalendarControl;
  Platform::Dependency<GoogleCalendarControlKey> googleCalendarControl;

  Effect reduce(State& state, const Action& action) const;

  // Whole quarter hours of a drag: 0.25 × (translation ÷ a quarter of the hour height), truncated
  // toward zero, in single precision.
  static float quarterHours(float yTranslation, double hourHeight);
  // The smallest length change that keeps an event of `hours` at least a quarter hour long, in
  // whole quarter hours; 0 for an event already shorter, so a drag never shortens it further.
  static float shortestChange(float hours);
  // The new start (top) or end (bottom) of an event from `start` to `end` moved by whole minutes
  // of `hoursToAdd` (top: earlier for a positive change), by calendar arithmetic in the user's
  // calendar, `now` where the calendar cannot form the date. Never less than a quarter hour
  // from the other end, unless the event was shorter already, which then keeps its length.
  static Platform::Date movedEdge(EventEdge edge, Platform::Date start, Platform::Date end, float hoursToAdd,
                                  Platform::Date now);
};

}  // namespace Vorna
