#pragma once

// What the tray's card shows, chosen from the selection in a fixed order: the selected task, the
// tray event's editor (collapsed or full), the selected project, the selected area, the
// assistant, the highlight editor, and otherwise the idle row (the project tray on a project page
// that is not "completed" or "deleted", else the New Task button). An id that names nothing lets
// the later cases through.

#include <optional>
#include <string>

#include "app/Sources/Data/Models/Panel.hpp"
#include "app/Sources/Navigation/MacTray/MacTraySelectionSnapshot.hpp"
#include "core/Sources/Models/Area.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

struct MacTrayContent {
  enum class Kind { task, event, collapsedEvent, project, area, assistant, highlight, projectTray, newTask };
  Kind kind = Kind::newTask;
  std::string id;  // the task, event, project or area shown; the project tray's project

  struct Inputs {
    MacTraySelectionSnapshot selection;
    std::optional<std::string> trayEventID;
    bool trayEventHasEditor = false;  // an editor store was made for the tray event
    bool isShowingCollapsedEventEditor = false;
    bool hasHighlightedEvents = false;
    Panel selectedPage;
    Platform::IdentifiedArray<ZelCore::TaskDo> allTasks;
    Platform::IdentifiedArray<ZelCore::Project> allProjects;
    Platform::IdentifiedArray<ZelCore::Area> allAreas;
  };
  static MacTrayContent choose(const Inputs& in);

  // The card's accessible name for this content ("Task", "Event", …); empty for the idle row.
  std::string accessibleName() const;
  // Whether the card takes a 12-point inset around the content (the editors and the assistant).
  bool isEditor() const;

  bool operator==(const MacTrayContent&) const = default;
};

}  // namespace Vorna
