/*
 * Turns one snapshot of the tray's inputs into a kind and an id, then answers how the card
 * presents that kind. choose returns at the first case that holds, so the order of its tests is
 * the priority between selections.
 */
#include "app/Sources/Navigation/MacTray/MacTrayContent.hpp"

namespace Vorna {

MacTrayContent MacTrayContent::choose(const Inputs& in) {
  const auto& s = in.selection;
  if (s.selectedTaskID && in.allTasks.find(*s.selectedTaskID) != nullptr) return {Kind::task, *s.selectedTaskID};
  // The event's existence is not looked up here; having an editor decides, so a tray event without
  // one falls through to the project and later cases.
  if (in.trayEventID && in.trayEventHasEditor) {
    return {in.isShowingCollapsedEventEditor ? Kind::collapsedEvent : Kind::event, *in.trayEventID};
  }
  if (s.selectedProjectID && in.allProjects.find(*s.selectedProjectID) != nullptr) {
    return {Kind::project, *s.selectedProjectID};
  }
  if (s.selectedAreaID && in.allAreas.find(*s.selectedAreaID) != nullptr) return {Kind::area, *s.selectedAreaID};
  if (s.isShowingAIChat) return {Kind::assistant, {}};
  // Highlighted events suppress this case even when tasks are highlighted too, and the idle row
  // shows instead.
  if (!s.highlightedTaskIDs.empty() && !in.hasHighlightedEvents) return {Kind::highlight, {}};
  const auto& page = in.selectedPage;
  if (page.kind == Panel::Kind::project && page.id != "completed" && page.id != "deleted") {
    return {Kind::projectTray, page.id};
  }
  return {Kind::newTask, {}};
}

std::string MacTrayContent::accessibleName() const {
  switch (kind) {
    case Kind::task: return "Task";
    case Kind::event:
    case Kind::collapsedEvent: return "Event";
    case Kind::project: return "Project";
    case Kind::area: return "Area";
    case Kind::assistant: return "Assistant";
    case Kind::highlight: return "Highlighted tasks";
    case Kind::projectTray:
    case Kind::newTask: return "";
  }
  return "";
}

// A collapsed event is left out although it belongs to an editor, as are the highlight and the
// idle rows.
bool MacTrayContent::isEditor() const {
  return kind == Kind::task || kind == Kind::event || kind == Kind::project || kind == Kind::area ||
         kind == Kind::assistant;
}

}  // namespace Vorna
