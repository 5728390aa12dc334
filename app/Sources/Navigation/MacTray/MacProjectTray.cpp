/*
 * Offers the buttons that add a task or a section to one project, and carries out both. The
 * project's id decides at construction which buttons exist, and each button spawns a static
 * coroutine with its own copy of that id. The coroutines get the task store from the dependencies
 * and await it; a new task is then selected through the shared selection, while a new section
 * selects nothing.
 */
#include "app/Sources/Navigation/MacTray/MacProjectTray.hpp"

#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Navigation/MacTray/MacTrayStore.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace UI = Platform::UI;

namespace {
const Platform::Logger& trayLogger() {
  static const Platform::Logger l("MacTray");
  return l;
}
}  // namespace

// The two rules build on each other: "completed" and "deleted" get neither button, "inbox" gets a
// new task but no new section, and any other id gets both.
bool MacProjectTray::offersNewTask(const std::string& id) { return id != "completed" && id != "deleted"; }
bool MacProjectTray::offersNewSection(const std::string& id) { return offersNewTask(id) && id != "inbox"; }

MacProjectTray::MacProjectTray(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  const auto button = [](std::string icon, const char* title, const char* key, std::function<void()> action) {
    return ZelIconButton::Props{.alignment = ControlAlignment::bottom,
                                .buttonLayout = IconButtonLayout::iconOnly,
                                .buttonStyle = IconButtonStyle::normal,
                                .horizontalPadding = buttonHorizontalPadding,
                                .icon = std::move(icon),
                                .systemIcon = true,
                                .title = title,
                                .shortcut = QKeySequence(key),
                                .isHoverEnabled = true,
                                .isTipEnabled = true,
                                .action = std::move(action)};
  };
  // The buttons capture this copy, not the widget, so a spawned action does not depend on the tray
  // staying alive.
  const std::string id = props_.projectID;
  std::vector<Node> items;
  // A button that is not offered is never built, so its member is not filled in here; code that
  // uses newTask_ or newSection_ must allow for that.
  if (offersNewTask(id)) {
    items.push_back(control(newTask_, button("plus", "New Task", "Ctrl+N", [id] {
                      Platform::spawn(Platform::MainActor::executor(), addTaskToProject(id));
                    })));
  }
  if (offersNewSection(id)) {
    items.push_back(control(newSection_, button("plus.diamond", "New Section", "Ctrl+S", [id] {
                      Platform::spawn(Platform::MainActor::executor(), addSectionToProject(id));
                    })));
  }
  UI::Box::make(this, stack(UI::StackLayout::Kind::horizontal, {.spacing = spacing}, std::move(items)));
}

Platform::Async<void> MacProjectTray::addTaskToProject(std::string projectID) {
  ZelCore::TaskDo::Fields fields;
  // The id is made here and not by the store, so it is already known when the task is to be
  // selected.
  fields.id = Platform::Dependency<Platform::UUIDKey>{}()().uuidString();
  fields.projectID = projectID;
  fields.sectionID = projectID;  // outside any section a task carries its project's id
  fields.creationDate = Platform::Dependency<Platform::DateKey>{}()();
  fields.isRepeating = false;
  ZelCore::TaskDo task(std::move(fields));
  // Copied before the task is moved into the store call; the selection at the end needs it too.
  const std::string id = task.id;
  try {
    const MacTrayStore store = Platform::Dependency<MacTrayStoreKey>{}();
    auto adding = store.addTask(id, std::move(task), projectID);
    co_await std::move(adding);
  } catch (const Platform::CancellationError&) {
    // A cancellation goes on to the caller without a log entry or a message, and the selection
    // stays as it was.
    throw;
  } catch (const std::exception& error) {
    trayLogger().error("Error creating task: {}", Platform::priv(std::string(error.what())));
    WarningHelper::showError(error, "Error creating task");
    // Leaves before the selection is set, so a task that could not be added is never selected.
    co_return;
  }
  // Runs only once the store has finished without an error. It replaces whatever is selected by
  // then, even a choice made while the task was being added.
  Platform::Shared(SharedKeys::selectedTask).withLock([&](std::optional<std::string>& selected) { selected = id; });
}

Platform::Async<void> MacProjectTray::addSectionToProject(std::string projectID) {
  try {
    const MacTrayStore store = Platform::Dependency<MacTrayStoreKey>{}();
    auto creating = store.createSection(std::move(projectID));
    co_await std::move(creating);
  } catch (const Platform::CancellationError&) {
    throw;
  } catch (const std::exception& error) {
    trayLogger().error("Error creating section: {}", Platform::priv(std::string(error.what())));
    // The warning is not given the error itself, whose text goes only to the log.
    WarningHelper::showWarning("Error creating section", std::nullopt, WarningType::error);
  }
}

}  // namespace Vorna
