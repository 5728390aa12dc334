/*
 * Answers a few of the grid's actions by sending further ones, and rebuilds the child rows when
 * the day changes. A tap on the grid's background, for example, makes the grid send its own
 * DaySelected, which is passed on here as NewDaySelected for the parent to see. A move to another
 * calendar day takes two steps: UpdateDay stores the date, then SetupDay builds both rows from it.
 */
#include "app/Sources/Planner/PlannerDay/PlannerDayFeature.hpp"

#include <utility>

#include "platform/Base/Calendar.hpp"
#include "platform/Base/ISO8601DateFormatter.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/Feature/EffectRun.hpp"

namespace Vorna {

namespace PlannerDaySteps {
using F = PlannerDayFeature;
using Grid = PlannerDayEventsFeature;
using Effect = F::Effect;

// The quick spring of the day's sends.
constexpr Platform::Animation quickSpring = Platform::Animation::spring(0.15, 0.85, 0.25);
// The grid of a set-up day has a lower all-day row than the first one.
constexpr double setUpAllDayRowHeight = 10;
constexpr double allDayRowHourHeight = 60;

AllDayEventsFeature::State allDayRow(Platform::Date date) {
  AllDayEventsFeature::State row(date);
  row.hourHeight = allDayRowHourHeight;
  return row;
}

// Waits for the first send before starting the second, so a cancellation between them skips the
// task deselection.
Platform::Async<void> sendDeselections(Platform::Send<F::Action> send) {
  if (send.isCancelled()) co_return;
  auto deselectingEvents = send(F::PlannerDayEventsAction{Grid::DeselectAllEvents{}}, quickSpring);
  co_await std::move(deselectingEvents);
  if (send.isCancelled()) co_return;
  auto deselectingTasks = send(F::PlannerDayEventsAction{Grid::DeselectAllTasks{}}, quickSpring);
  co_await std::move(deselectingTasks);
}

Platform::Async<void> sendNewDaySelected(Platform::Send<F::Action> send, Platform::Date date) {
  if (send.isCancelled()) co_return;
  auto sending = send(F::NewDaySelected{date}, quickSpring);
  co_await std::move(sending);
}

Platform::Async<void> sendSetupDay(Platform::Send<F::Action> send) {
  if (send.isCancelled()) co_return;
  auto sending = send(F::SetupDay{});
  co_await std::move(sending);
}

struct Reduce {
  F::State& state;

  Effect operator()(const F::PlannerDayEventsAction& child) const {
    // The constrained lambda and the one for DaySelected are better matches than the last, generic
    // one, which lets every other grid action pass without an effect.
    return std::visit(Platform::overloaded{
                          [](const Platform::OneOf<Grid::BackgroundTapped, Grid::DoubleTappedBackground,
                                                   Grid::HourSidebarTapped> auto&) {
                            return Effect::run(&sendDeselections);
                          },
                          [](const Grid::DaySelected& selected) { return Effect::run(&sendNewDaySelected, selected.date); },
                          [](const auto&) { return Effect{}; },
                      },
                      child.action);
  }

  Effect operator()(const F::UpdateDay& action) const {
    // Compares calendar days, not moments: going from 09:00 to 17:00 on one day changes nothing,
    // so the stored time, and the id made from it, stay as they were.
    if (Platform::Calendar::current().isDateInSameDayAs(action.date, state.day)) return {};
    state.day = action.date;
    return Effect::run(&sendSetupDay);
  }

  Effect operator()(const F::BackgroundTapped&) const {
    state.selectedEvents.set({});
    return {};
  }

  Effect operator()(const F::SetupDay&) const {
    // Must run after UpdateDay has stored the new date, since both rows are built from state.day.
    // The grid state is replaced whole and so takes a new id.
    state.plannerDayEventsState = Grid::State(state.day, setUpAllDayRowHeight);
    state.allDayEventsState = allDayRow(state.day);
    return {};
  }

  Effect operator()(const Platform::OneOf<F::DayAppeared, F::NewDaySelected, F::AllDayEventsAction> auto&) const {
    return {};
  }
};
}  // namespace PlannerDaySteps

// The all-day row is declared before the day and so is initialised first; it has to ask the date
// dependency itself, because `day` holds no value yet.
PlannerDayFeature::State::State(double height)
    : allDayEventsState(PlannerDaySteps::allDayRow(Platform::Dependency<Platform::DateKey>{}()())),
      day(Platform::Dependency<Platform::DateKey>{}()()),
      hourHeight(height) {}

std::string PlannerDayFeature::State::id() const { return Platform::ISO8601DateFormatter().string(day); }

PlannerDayFeature::Effect PlannerDayFeature::reduce(State& state, const Action& action) const {
  return std::visit(PlannerDaySteps::Reduce{state}, action);
}

}  // namespace Vorna
