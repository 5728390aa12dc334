/*
 * Reduces the area editor's actions to state changes and, for edits and deletion, to effects that
 * write to the area store. A changed colour, icon or title goes into the state at once and is then
 * saved as a single-field change stamped with the action's moment. The effects send no action
 * back: a failure is logged and shown as a warning, and the state keeps the edited value.
 */
#include "app/Sources/AllProjects/AreaEditor/AreaEditorFeature.hpp"

#include <exception>
#include <utility>

#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/AreaChange.hpp"
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "core/Sources/DesignSystem/IconManager.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

using F = AreaEditorFeature;
using Effect = F::Effect;

// A log handle holds only its category, so one is made where it is needed.
Platform::Logger logger() { return Platform::Logger{"AreaEditorFeature"}; }

std::string describe(const std::exception_ptr& error) {
  // An exception_ptr can only be read by rethrowing it. It must not be null, which the callers
  // ensure by returning early on success.
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

std::vector<std::string> catalogue() {
  const auto& icons = ZelCore::IconManager::projectIcons();
  return {icons.begin(), icons.end()};
}

// One field of the stored area, written in one turn of the store and ordered by the action's
// moment; an area deleted meanwhile is no error.
Platform::Async<void> saveField(Platform::Send<F::Action> /*send*/, std::string id, AreaChange change,
                           Platform::Date moment, std::string logText) {
  // The error is carried out of the handler so that the log entry and the warning below work from
  // the same exception. The dependency lookup lies inside the try block, so a failure there is
  // reported in the same way.
  std::exception_ptr error;
  try {
    const auto areas = Platform::Dependency<DataManagerKey>{}().areaDB;
    auto saving = areas->modifyArea(id, std::move(change), moment);
    co_await std::move(saving);
  } catch (...) {
    error = std::current_exception();
  }
  if (!error) co_return;
  // The fixed text is logged as public, but the error's own description is marked private.
  logger().error("{}: {}", Platform::pub(logText), Platform::priv(describe(error)));
  WarningHelper::showError(error, "Error updating area");
}

Platform::Async<void> removeArea(Platform::Send<F::Action> /*send*/, std::string id) {
  std::exception_ptr error;
  try {
    const auto areas = Platform::Dependency<DataManagerKey>{}().areaDB;
    auto deleting = areas->deleteArea(id);
    co_await std::move(deleting);
  } catch (...) {
    error = std::current_exception();
  }
  if (!error) co_return;
  logger().error("Error deleting area: {}", Platform::priv(describe(error)));
  WarningHelper::showError(error, "Error deleting area");
}

// The clock is an injected dependency. The reducer reads it before the effect runs, so a save that
// starts late still carries the moment of its action.
Platform::Date now() { return Platform::Dependency<Platform::DateKey>{}()(); }

}  // namespace

// The id is read from area because editedArea has been moved from by then; area must therefore
// stay declared before id in the class, as members are initialised in declaration order.
AreaEditorFeature::State::State(ZelCore::Area editedArea)
    : area(std::move(editedArea)), availableIcons(catalogue()), id(area.id) {}

AreaEditorFeature::Effect AreaEditorFeature::reduce(State& state, const Action& action) const {
  return std::visit(
      Platform::overloaded{
          [](const Binding&) -> Effect { return {}; },
          [&](const SetFocusedField& a) -> Effect {
            state.focusedField = a.field;
            return {};
          },
          [&](const TitleFieldHovered& a) -> Effect {
            state.isHoveringTitle = a.hover;
            return {};
          },
          [&](const ClosePickers&) -> Effect {
            state.showColorPicker = false;
            state.showIconPicker = false;
            return {};
          },
          [&](const ColorButtonTapped&) -> Effect {
            // Opening a picker also takes the focus off the field in the state.
            state.focusedField.reset();
            state.showColorPicker = true;
            return {};
          },
          [&](const IconButtonTapped&) -> Effect {
            state.focusedField.reset();
            state.showIconPicker = true;
            return {};
          },
          [&](const DeleteButtonTapped&) -> Effect {
            // This only asks for confirmation; the area is removed when
            // DeleteConfirmationButtonTapped arrives.
            state.showDeleteConfirmation = true;
            return {};
          },
          [&](const ColorTapped& a) -> Effect {
            state.area.color = a.color;
            // Only the edited field is set on the change, so a colour save does not pass on the
            // title or icon held in this state.
            AreaChange change;
            change.color = a.color;
            return Effect::run(&saveField, state.area.id, std::move(change), now(),
                               std::string("Error updating area color"));
          },
          [&](const IconTapped& a) -> Effect {
            state.area.icon = a.icon;
            AreaChange change;
            change.icon = a.icon;
            return Effect::run(&saveField, state.area.id, std::move(change), now(),
                               std::string("Error updating area icon"));
          },
          [&](const UpdateAreaTitle& a) -> Effect {
            state.area.title = a.title;
            AreaChange change;
            change.title = a.title;
            return Effect::run(&saveField, state.area.id, std::move(change), now(),
                               std::string("Error updating area title"));
          },
          [&](const DeleteConfirmationButtonTapped&) -> Effect { return Effect::run(&removeArea, state.area.id); },
      },
      action);
}

}  // namespace Vorna
