/*
 * Moves, resizes, completes and selects one task block on the planner grid. Gesture actions change
 * only the box in the state, measured from positions captured at the gesture's first change; the
 * drop or the end of a resize then starts an effect that fetches the stored task, changes it and
 * saves it. The effect answers with `TaskSaved`, which replaces the block's task, or with
 * `SaveFailed`, which puts the box back where it stood. Captured values must therefore be read
 * before they are reset, and the state's task keeps its old dates until the save has succeeded.
 */
#include "app/Sources/Planner/PlannerTask/PlannerTaskFeature.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <utility>

#include "app/Sources/Data/Calendar/EventUtils/EventDates.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabaseClient.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace PlannerTaskSteps {
using F = PlannerTaskFeature;
using Effect = F::Effect;
using Platform::Date;

constexpr Platform::Animation smoothSpring = Platform::Animation::spring(0.5, 1.0, 0);
constexpr std::string_view saveFailedTitle = "Error updating task";

Date now() { return Platform::Dependency<Platform::DateKey>{}()(); }

// A 32-bit quotient as a whole count, truncated toward zero; none when it has no such value or
// when `limit` units (minutes or days of the calendar's arithmetic) cannot hold it.
std::optional<std::int64_t> wholeCount(float quotient, std::int64_t limit) {
  // Casting NaN, infinity or an oversized float to an integer is undefined, so these are refused
  // first. The test is `>=` because the largest `int` rounds up to 2147483648 as a float, one more
  // than an `int` holds.
  if (!std::isfinite(quotient) || std::abs(quotient) >= static_cast<float>(limit)) return std::nullopt;
  return static_cast<std::int64_t>(quotient);
}

// A quarter hour is 15 minutes: a step count fits when its minutes do.
constexpr std::int64_t quarterStepLimit = std::numeric_limits<int>::max() / 15;
// Days reach the calendar unmultiplied, so the whole range of `int` is open to them.
constexpr std::int64_t dayStepLimit = std::numeric_limits<int>::max();

// `date` moved by whole units in the user's calendar; none when the calendar gives no date.
std::optional<Date> adding(Platform::Calendar::Component unit, std::int64_t amount, Date date) {
  // Checked before the cast below, which would otherwise change an amount too big for `int`.
  if (amount < std::numeric_limits<int>::min() || amount > std::numeric_limits<int>::max()) return std::nullopt;
  return Platform::Calendar::current().dateByAdding(unit, static_cast<int>(amount), date);
}

// The minutes of a length change in hours, truncated toward zero, in 32-bit arithmetic.
std::int64_t minutesOf(float hours) { return static_cast<std::int64_t>(hours * 60.0F); }

struct Failure {
  // The exception itself goes to the warning shown to the user, its text to the log.
  std::exception_ptr error;
  std::string description;
};

// What a fetch-change-save of the task came to: the task as saved, a failure, or neither when the
// store no longer holds the task.
struct SaveOutcome {
  std::optional<ZelCore::TaskDo> saved;
  std::optional<Failure> failure;
};

// Applies `change` to a freshly fetched task, so fields the gesture does not touch keep their
// stored values. `change` may refer to the caller's locals because the callers await the result
// before they return. Exceptions derived from `std::exception` become a failure in the outcome
// instead of leaving the coroutine.
template <class Change>
Platform::Async<SaveOutcome> changeStoredTask(TaskDatabaseClient client, std::string id, Change change) {
  SaveOutcome outcome;
  try {
    auto fetching = client.fetchTask(id);
    auto task = co_await std::move(fetching);
    // A task that is gone is no failure: both fields stay empty, and the callers then send no
    // action and show no warning.
    if (!task) co_return outcome;
    change(*task);
    task->hadChanges = true;
    auto saving = client.updateTask(*task);
    co_await std::move(saving);
    // Filled only after the write has finished, so a throwing update cannot be reported as saved.
    outcome.saved = std::move(task);
  } catch (const std::exception& error) {
    outcome.failure = Failure{std::current_exception(), error.what()};
  }
  co_return outcome;
}

// The block then holds the task as saved, so its next gesture starts from the saved dates.
Platform::Async<void> reportSaved(Platform::Send<F::Action> send, SaveOutcome outcome) {
  if (outcome.saved) {
    auto sending = send(F::TaskSaved{*outcome.saved});
    co_await std::move(sending);
  }
}

// Stores the two dates exactly as `PerformDrop` worked them out. On failure the user is warned and
// `before` travels back in `SaveFailed`, since by then the state no longer holds the position from
// before the drag.
Platform::Async<void> saveMovedDates(Platform::Send<F::Action> send, TaskDatabaseClient client, std::string id,
                                     Date start, Date end, F::Box before, Platform::Logger logger) {
  const auto change = [&](ZelCore::TaskDo& task) {
    task.startDate = start;
    task.endDate = end;
  };
  auto saving = changeStoredTask(client, id, change);
  const auto outcome = co_await std::move(saving);
  if (!outcome.failure) {
    auto reporting = reportSaved(send, outcome);
    co_await std::move(reporting);
    co_return;
  }
  logger.error("Error updating planner task dates");
  WarningHelper::showError(outcome.failure->error, saveFailedTitle);
  auto sending = send(F::SaveFailed{before});
  co_await std::move(sending);
}

// The end of a resize: the new start of a top edge, or the end moved by the change of length.
Platform::Async<void> saveLength(Platform::Send<F::Action> send, TaskDatabaseClient client, std::string id,
                                 F::ResizeEdge edge, std::optional<Date> newStart, float hoursToAdd, F::Box before,
                                 Platform::Logger logger, Date fallback) {
  const auto change = [&](ZelCore::TaskDo& task) {
    if (edge == F::ResizeEdge::top) {
      task.startDate = newStart;
    } else {
      // The change counts from the stored end, and a negative one shortens the task: -0.5 hours is
      // -30 minutes, so an end of 10:00 becomes 9:30. `fallback` stands in for a missing end and
      // for a date the calendar cannot give.
      const auto end = adding(Platform::Calendar::Component::minute, minutesOf(hoursToAdd),
                              task.endDate.value_or(fallback));
      task.endDate = end.value_or(fallback);
    }
  };
  auto saving = changeStoredTask(client, id, change);
  const auto outcome = co_await std::move(saving);
  if (!outcome.failure) {
    auto reporting = reportSaved(send, outcome);
    co_await std::move(reporting);
    co_return;
  }
  logger.error("Error editing planner task length: {}", Platform::priv(outcome.failure->description));
  WarningHelper::showError(outcome.failure->error, saveFailedTitle);
  auto sending = send(F::SaveFailed{before});
  co_await std::move(sending);
}

// While the bottom edge moves, the box grows downwards from the stored task's start.
Platform::Async<void> placeBottomResize(Platform::Send<F::Action> send, TaskDatabaseClient client, std::string id,
                                        double height, double hourHeight, Platform::Logger logger) {
  std::optional<ZelCore::TaskDo> task;
  try {
    auto fetching = client.fetchTask(id);
    task = co_await std::move(fetching);
  } catch (const std::exception& error) {
    logger.error("Error editing planner task: {}", Platform::priv(std::string(error.what())));
    // Only the placement is lost here, nothing was being saved, so the error is logged without a
    // warning.
    co_return;
  }
  // A later drag change cancels this effect; the check after the fetch keeps an outdated height
  // from placing the box.
  if (!task || !task->startDate || send.isCancelled()) co_return;
  auto sending = send(F::UpdateYPositionValue{EventUtils::gridOffset(*task->startDate, height, hourHeight)});
  co_await std::move(sending);
}

// The store comes first: `ToggleDoneValue` is sent only once the task is completed there, so a
// failure leaves the block's done mark as it was.
Platform::Async<void> complete(Platform::Send<F::Action> send, TaskDatabaseClient client, std::string id,
                               Platform::Logger logger) {
  try {
    auto completing = client.completeTask(id);
    co_await std::move(completing);
  } catch (const std::exception& error) {
    logger.error("Error completing planner task: {}", Platform::priv(std::string(error.what())));
    co_return;
  }
  auto sending = send(F::ToggleDoneValue{}, smoothSpring);
  co_await std::move(sending);
}

// The visitor for `reduce`, with one overload per action or group of actions. It refers to the
// caller's state and lives only for that call; the coroutines it starts take their arguments by
// value and reach the state only by sending actions.
struct Reduce {
  const F& feature;
  F::State& state;

  static TaskDatabaseClient taskDatabase() { return Platform::Dependency<TaskDatabaseKey>{}(); }

  Effect operator()(const Platform::OneOf<F::Binding, F::UpdateDayTasks> auto&) const { return {}; }

  Effect operator()(const F::OnDrag&) const {
    state.isDragging = true;
    return {};
  }

  // Follows a drag and works out where the block would land. With an hour height of 60, a drag of
  // 40 points is 2 quarter steps; a start of 9:30 then lands at 10.0 hours, and the preview centre
  // is half the task height plus 10 + 1 + 600 - 10, that is 601.
  Effect operator()(const F::UpdatePosition& action) const {
    const auto steps = F::quarterSteps(action.yPosition, state.hourHeight);
    const auto days = F::daySteps(action.xTranslation, state.frameWidth);
    // Both counts are checked before anything is written, so an unusable translation or size
    // leaves the state untouched.
    if (!steps || !days) return {};

    // Captured once per drag. Translations count from the start of the gesture, so a change of 40
    // followed by one of 50 moves the box 50 points in all, not 90.
    if (!state.yPositionBeforeDrag) state.yPositionBeforeDrag = static_cast<float>(state.yPosition);
    state.yPosition = static_cast<double>(*state.yPositionBeforeDrag) + static_cast<double>(action.yPosition);
    const Date start = state.task.startDate.value_or(now());
    const auto calendar = Platform::Calendar::current();
    const int hour = calendar.component(Platform::Calendar::Component::hour, start);
    const int minute = calendar.component(Platform::Calendar::Component::minute, start);
    const float landing =
        static_cast<float>(*steps) * 0.25F + (static_cast<float>(minute) / 60.0F + static_cast<float>(hour));
    const auto wholeHours = static_cast<double>(static_cast<std::int64_t>(landing));
    // The landing preview sits one point lower per whole hour, one more, and ten higher.
    state.timeYPosition =
        state.taskHeight * 0.5 + (wholeHours + 1 + state.hourHeight * static_cast<double>(landing)) - 10;
    // Counts quarter hours, not days; `PerformDrop` multiplies it by 15 to get minutes.
    state.dateOffset = *steps;

    if (!state.xPositionBeforeDrag) state.xPositionBeforeDrag = static_cast<float>(state.xPosition);
    const auto xBefore = static_cast<double>(*state.xPositionBeforeDrag);
    state.xPosition = action.xTranslation + xBefore;
    const auto dayCount = static_cast<double>(*days);
    state.timeXPosition = state.frameWidth * dayCount + xBefore - 4 * dayCount;
    state.dayOffset = *days;
    return {};
  }

  // Snaps the box to the landing preview and saves the moved dates. `before` has to be built
  // first, because the lines after it overwrite the position and clear the captured one.
  Effect operator()(const F::PerformDrop&) const {
    const F::Box before{
        state.xPositionBeforeDrag ? static_cast<double>(*state.xPositionBeforeDrag) : state.xPosition,
        state.yPositionBeforeDrag ? static_cast<double>(*state.yPositionBeforeDrag) : state.yPosition,
        state.taskHeight};
    state.yPosition = state.timeYPosition;
    state.xPosition = state.timeXPosition;

    std::optional<std::pair<Date, Date>> moved;
    // Without a recorded quarter offset there are no new dates, and the drop ends with no save.
    if (state.dateOffset) {
      // Read once, so a missing start and a missing end are moved from the same moment.
      const Date current = now();
      const auto move = [&](std::optional<Date> from) {
        // Minutes are added first, then days: 2 quarter steps and 1 day take 9:30 to 10:00 and
        // then to 10:00 on the next day.
        Date date = adding(Platform::Calendar::Component::minute, *state.dateOffset * 15, from.value_or(current))
                        .value_or(current);
        if (state.dayOffset) date = adding(Platform::Calendar::Component::day, *state.dayOffset, date).value_or(current);
        return date;
      };
      moved.emplace(move(state.task.startDate), move(state.task.endDate));
    }

    // Clearing the captured values lets the next gesture capture its own; a leftover one would
    // make it start from the old place.
    state.isDragging = false;
    state.xPositionBeforeDrag.reset();
    state.xPositionBeforeResize.reset();
    state.yPositionBeforeDrag.reset();
    state.yPositionBeforeResize.reset();
    state.verticalSizeBeforeResize.reset();
    state.hoursToAdd = 0;
    state.timeYPosition = state.yPosition;
    if (!moved) return {};
    return Effect::run(&saveMovedDates, taskDatabase(), state.id, moved->first, moved->second, before,
                       feature.logger);
  }

  // Stretches the box from its bottom edge. With an hour height of 60, a drag of 35 points is 2
  // quarter steps or 0.5 hours, so a box 60 high becomes 90 high.
  Effect operator()(const F::OnBottomDrag& action) const {
    const auto steps = F::quarterSteps(action.yTranslation, state.hourHeight);
    if (!steps) return {};
    // Has to run first: `boundedChange` and the height below dereference the size it captures.
    beginResize(F::ResizeEdge::bottom);
    state.hoursToAdd = boundedChange(static_cast<float>(*steps) * 0.25F);
    state.taskHeight = static_cast<double>(state.hoursToAdd) * state.hourHeight + *state.verticalSizeBeforeResize;
    // Each change places the box anew; only the latest placement counts.
    return Effect::run(&placeBottomResize, taskDatabase(), state.id, state.taskHeight, state.hourHeight,
                       feature.logger)
        .cancellable(F::CancelID::bottomEdge, true);
  }

  // The sign is turned round, since dragging up is a negative translation but lengthens the task.
  // With an hour height of 60, -30 points is -2 steps and so +0.5 hours, which moves a 9:00 start
  // to 8:30.
  Effect operator()(const F::OnTopDrag& action) const {
    const auto steps = F::quarterSteps(action.yTranslation, state.hourHeight);
    if (!steps) return {};
    beginResize(F::ResizeEdge::top);
    state.hoursToAdd = boundedChange(static_cast<float>(*steps) * -0.25F);
    // The box grows upwards: its height and its centre follow the start, its bottom stays.
    state.taskHeight = static_cast<double>(state.hoursToAdd) * state.hourHeight + *state.verticalSizeBeforeResize;
    // `topResizeStart` reads `hoursToAdd` and the edge, so both must be set by now.
    state.yPosition =
        EventUtils::gridOffset(topResizeStart().value_or(now()), state.taskHeight, state.hourHeight);
    return {};
  }

  // Ends a resize and saves the new length. The box before the resize comes from the captured
  // values, or from the current ones when nothing was captured.
  Effect operator()(const F::PerformLengthUpdate&) const {
    const F::Box before{state.xPosition, state.yPositionBeforeResize.value_or(state.yPosition),
                        state.verticalSizeBeforeResize.value_or(state.taskHeight)};
    const auto edge = state.resizeEdge;
    // Worked out before the resets below, which clear the edge and the start it depends on. It is
    // none for a bottom edge, where `saveLength` does not use it.
    const auto newStart = topResizeStart();
    state.isDragging = false;
    state.yPositionBeforeDrag.reset();
    state.yPositionBeforeResize.reset();
    state.verticalSizeBeforeResize.reset();
    state.timeYPosition = state.yPosition;
    state.resizeEdge.reset();
    state.startBeforeResize.reset();
    if (!edge) return {};  // no resize ran: nothing to save
    return Effect::run(&saveLength, taskDatabase(), state.id, *edge, newStart, state.hoursToAdd, before,
                       feature.logger, now());
  }

  Effect operator()(const F::UpdateTaskHeightValue& action) const {
    state.taskHeight = action.value;
    return {};
  }

  // Carries the answer of `placeBottomResize`, which needs the stored start before it can place
  // the box.
  Effect operator()(const F::UpdateYPositionValue& action) const {
    state.yPosition = action.value;
    return {};
  }

  // Leaves the done mark alone; it flips when `complete` sends `ToggleDoneValue`.
  Effect operator()(const F::DoneButtonTapped&) const {
    return Effect::run(&complete, taskDatabase(), state.id, feature.logger);
  }

  Effect operator()(const F::ToggleDoneValue&) const {
    state.task.done = !state.task.done;
    return {};
  }

  Effect operator()(const F::TaskTapped&) const {
    // Events are deselected so that the tapped task does not stay selected together with them.
    state.selectedEvents.set({});
    state.selectedTask.set(state.id);
    return {};
  }

  Effect operator()(const F::TaskSaved& action) const {
    state.task = action.task;
    return {};
  }

  // Undoes a move or resize that was not saved. The landing preview is set to the restored place
  // too, because a drop copies the preview into the box.
  Effect operator()(const F::SaveFailed& action) const {
    state.xPosition = action.box.xPosition;
    state.yPosition = action.box.yPosition;
    state.taskHeight = action.box.taskHeight;
    state.timeXPosition = state.xPosition;
    state.timeYPosition = state.yPosition;
    state.hoursToAdd = 0;
    return {};
  }

  // The first change of a resize captures where the box stood, its height and, for the top
  // edge, the start it began with.
  void beginResize(F::ResizeEdge edge) const {
    if (!state.yPositionBeforeResize) state.yPositionBeforeResize = state.yPosition;
    if (!state.verticalSizeBeforeResize) state.verticalSizeBeforeResize = state.taskHeight;
    if (edge == F::ResizeEdge::top && !state.startBeforeResize) {
      state.startBeforeResize = state.task.startDate.value_or(now());
    }
    // Written on every change, unlike the captures above; its absence tells `PerformLengthUpdate`
    // that no resize ran.
    state.resizeEdge = edge;
  }

  // A change of length that leaves the task at least a quarter hour long.
  float boundedChange(float hours) const {
    // Relies on `beginResize` for the size and on `quarterSteps` having refused an hour height
    // that is not positive. For a one-hour box and a quarter-hour minimum the lowest change is
    // -0.75, so a drag of -1.25 hours is held there; a box already below the minimum is lengthened
    // to it.
    const auto lengthBefore = static_cast<float>(*state.verticalSizeBeforeResize / state.hourHeight);
    return std::max(hours, F::minimumHours - lengthBefore);
  }

  // The start a running top-edge resize gives the task.
  std::optional<Date> topResizeStart() const {
    if (state.resizeEdge != F::ResizeEdge::top || !state.startBeforeResize) return std::nullopt;
    // Added length moves the start earlier, hence the negation: 0.5 hours gives -30 minutes.
    return adding(Platform::Calendar::Component::minute, minutesOf(state.hoursToAdd * -1.0F),
                  *state.startBeforeResize);
  }
};
}  // namespace PlannerTaskSteps

// Truncation toward zero means a drag shorter than a quarter counts as no step in either
// direction: with an hour height of 60 a quarter is 15 points, so -14 gives 0 and 40 gives 2.
std::optional<std::int64_t> PlannerTaskFeature::quarterSteps(double translation, double hourHeight) {
  // Written as a negated comparison so that NaN is refused along with zero and negative heights.
  if (!(hourHeight > 0)) return std::nullopt;
  const auto quarter = static_cast<float>(hourHeight) * 0.25F;
  return PlannerTaskSteps::wholeCount(static_cast<float>(translation) / quarter, PlannerTaskSteps::quarterStepLimit);
}

std::optional<std::int64_t> PlannerTaskFeature::daySteps(double translation, double frameWidth) {
  // None here makes `UpdatePosition` ignore the whole change, the vertical part included.
  if (!(frameWidth > 0)) return std::nullopt;
  return PlannerTaskSteps::wholeCount(static_cast<float>(translation) / static_cast<float>(frameWidth * 0.5),
                                      PlannerTaskSteps::dayStepLimit);
}

// `std::visit` needs an overload for every alternative, so a new action without one in `Reduce`
// does not compile.
PlannerTaskFeature::Effect PlannerTaskFeature::reduce(State& state, const Action& action) const {
  return std::visit(PlannerTaskSteps::Reduce{*this, state}, action);
}

}  // namespace Vorna
