#pragma once

// One task placed on a planner day's hour grid: its box, the bookkeeping of a running move or
// resize, the colours it is drawn with and the app-wide selection.
//
// Geometry, in points of the day column (y downwards, midnight 16 points below its top): the box
// is placed by its centre; moves and resizes snap to quarter hours, truncated toward zero; one
// day step of a move is half the box's width. The first change of a gesture captures its
// baselines, and every later change is computed from them and the gesture's total translation.
//
// Saves read the task afresh from the task store, change only what the gesture changed, mark it
// as changed and store it, and the block then holds the saved task; a failed save puts the box back where it stood before the gesture and
// shows "Error updating task". A resize never makes the task shorter than a quarter hour. A top
// edge resize is drawn from the start it began with and saved once, at its end.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Feature/BindingAction.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

struct PlannerTaskFeature {
  // The edge a running resize drags.
  enum class ResizeEdge { top, bottom };

  struct State {
    std::string color;                     // hexadecimal colour text of the box
    std::optional<std::int64_t> dayOffset;   // whole days of the current or last move
    std::optional<std::int64_t> dateOffset;  // quarter hours of the current or last move
    std::string darkModeTextColor;
    Platform::Date endDate;
    double taskHeight = 0;                 // the task's length in hours × hourHeight
    float eventHours = 0;
    double frameWidth = 0;                 // positive
    double hourHeight = 60;                // positive
    float hoursToAdd = 0;                  // the running resize's change of length, in quarter hours
    std::string id;                        // the task's id
    std::optional<float> initialDragOffset;
    bool isDragging = false;
    bool isSelected = false;
    std::string lightModeTextColor;
    std::optional<std::string> link;
    Platform::Shared<std::vector<std::string>> selectedEvents{SharedKeys::selectedEvents};
    Platform::Shared<std::optional<std::string>> selectedTask{SharedKeys::selectedTask};
    ZelCore::TaskDo task;
    double timeXPosition = 0;              // where a move lands, whole days
    double timeYPosition = 0;              // where a move lands, quarter hours; the landing preview
    std::optional<double> verticalSizeBeforeResize;
    double xPosition = 0;
    std::optional<float> xPositionBeforeDrag;
    std::optional<double> xPositionBeforeResize;
    double yPosition = 0;                  // vertical centre of the box
    std::optional<float> yPositionBeforeDrag;
    std::optional<double> yPositionBeforeResize;
    std::int64_t sameStartHourCount = 1;   // side-by-side lanes of the day's width, at least 1
    std::int64_t sameStartHourIndex = 0;   // this task's lane, from 0
    // The running resize: which edge it drags and, for the top edge, the start it began with.
    std::optional<ResizeEdge> resizeEdge;
    std::optional<Platform::Date> startBeforeResize;

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, color, dayOffset, dateOffset, darkModeTextColor, endDate, taskHeight, eventHours, frameWidth,
                 hourHeight, hoursToAdd, id, initialDragOffset, isDragging, isSelected, lightModeTextColor, link,
                 selectedEvents, selectedTask, task, timeXPosition, timeYPosition, verticalSizeBeforeResize,
                 xPosition, xPositionBeforeDrag, xPositionBeforeResize, yPosition, yPositionBeforeDrag,
                 yPositionBeforeResize, sameStartHourCount, sameStartHourIndex, resizeEdge, startBeforeResize)
  };

  // Where the box stood before a gesture whose save failed.
  struct Box {
    double xPosition = 0;
    double yPosition = 0;
    double taskHeight = 0;
    bool operator==(const Box&) const = default;
  };

  using Binding = Platform::BindingAction<State>;
  struct OnBottomDrag {
    float yTranslation = 0;  // the drag's total vertical translation
    bool operator==(const OnBottomDrag&) const = default;
  };
  struct OnDrag {
    std::string id;
    bool operator==(const OnDrag&) const = default;
  };
  struct OnTopDrag {
    float yTranslation = 0;
    bool operator==(const OnTopDrag&) const = default;
  };
  // The move's total translation (`yPosition` is a translation, as the view reports it).
  struct UpdatePosition {
    double xTranslation = 0;
    float yPosition = 0;
    bool operator==(const UpdatePosition&) const = default;
  };
  struct UpdateTaskHeightValue {
    double value = 0;
    bool operator==(const UpdateTaskHeightValue&) const = default;
  };
  struct UpdateYPositionValue {
    double value = 0;
    bool operator==(const UpdateYPositionValue&) const = default;
  };
  using DoneButtonTapped = Platform::Tag<"doneButtonTapped">;
  using TaskTapped = Platform::Tag<"taskTapped">;
  using PerformDrop = Platform::Tag<"performDrop">;
  using PerformLengthUpdate = Platform::Tag<"performLengthUpdate">;
  using ToggleDoneValue = Platform::Tag<"toggleDoneValue">;
  using UpdateDayTasks = Platform::Tag<"updateDayTasks">;
  // A gesture's save went through: the block holds the task as saved.
  struct TaskSaved {
    ZelCore::TaskDo task;
    bool operator==(const TaskSaved&) const = default;
  };
  // A save failed: the box goes back to where it stood before the gesture.
  struct SaveFailed {
    Box box;
    bool operator==(const SaveFailed&) const = default;
  };
  using Action = std::variant<Binding, OnBottomDrag, OnDrag, OnTopDrag, UpdatePosition, UpdateTaskHeightValue,
                              UpdateYPositionValue, DoneButtonTapped, TaskTapped, PerformDrop, PerformLengthUpdate,
                              ToggleDoneValue, UpdateDayTasks, TaskSaved, SaveFailed>;
  using Effect = Platform::Effect<Action>;
  enum class CancelID { bottomEdge };

  // The shortest a resize leaves a task, in hours.
  static constexpr float minimumHours = 0.25F;

  // The whole quarter hours of a vertical translation, truncated toward zero; none when the hour
  // height is not positive or the quotient is not finite or does not fit the calendar's minutes.
  static std::optional<std::int64_t> quarterSteps(double translation, double hourHeight);
  // The whole days of a horizontal translation, one per half box width; none likewise.
  static std::optional<std::int64_t> daySteps(double translation, double frameWidth);

  Platform::Logger logger{"PlannerTaskFeature"};

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
