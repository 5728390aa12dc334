#pragma once

// The editors the tray's card shows for a selected task, project or area. The tray asks for a
// panel once per selected id and keeps it, with the store the panel made, while that id stays
// selected; another id gets a new panel. A panel's focus proxy is its title field: after the
// tray's own New Task the new task's panel takes the focus there. A missing factory, or one that
// gives nothing, leaves the card without that editor.
//
// The dependency key "macTrayPanels"; the editors' own folders fill in the live value.

#include <QWidget>

#include <functional>
#include <memory>
#include <string_view>

#include "core/Sources/Models/Area.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"

namespace Vorna {

struct MacTrayPanels {
  std::function<std::unique_ptr<QWidget>(const ZelCore::TaskDo&)> task;
  std::function<std::unique_ptr<QWidget>(const ZelCore::Project&)> project;
  std::function<std::unique_ptr<QWidget>(const ZelCore::Area&)> area;
};

struct MacTrayPanelsKey {
  using Value = MacTrayPanels;
  static constexpr std::string_view name = "macTrayPanels";
  static MacTrayPanels liveValue();
  // No editors: a test that shows the tray without its own panels gets an empty card.
  static MacTrayPanels testValue() { return {}; }
};

}  // namespace Vorna
