#pragma once

// The left pane's rules as pure functions: what a sidebar page shows, what the pane writes back to
// "selectedPage", which project the header names, and how the selection reacts to a new page, a
// project leaving the workspace, the title button and a pick on the selector board.

#include <optional>
#include <string>

#include "app/Sources/Data/Models/Panel.hpp"
#include "app/Sources/Today/TodayPaneSelection.hpp"
#include "core/Sources/Models/Area.hpp"
#include "core/Sources/Models/Project.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna::TodayPaneRules {

using Previous = TodayPaneSelection::PreviousSelection;

// inbox, completed and recentlyDeleted show their built-in list; a project page its project;
// every other page the Today lists.
TodayPaneSelection selectionForPage(const Panel& page);
// The content under an open selector, or the content itself.
Previous baseSelection(const TodayPaneSelection& selection);
// The page that names the content: `project` with the id for every list, built-in ones included.
Panel pageForSelection(const Previous& base);
// "today" (the pseudo-project), a built-in list, or a project of the workspace.
std::optional<ZelCore::Project> projectForID(const std::string& id,
                                             const Platform::IdentifiedArray<ZelCore::Project>& projects);
// The project the header names: the Today pseudo-project for the lists, else the shown project or
// an "Unknown Project" placeholder for an id not (yet) known.
ZelCore::Project shownProject(const TodayPaneSelection& selection,
                              const Platform::IdentifiedArray<ZelCore::Project>& projects);
// The id the Edit Project button edits: a user project shown (not under the selector).
std::optional<std::string> editableProjectID(const TodayPaneSelection& selection);
bool isBuiltInList(const std::string& id);

// The page to write after the selection changed from `before` to `after`: only when the base
// content changed and the page does not already name it.
std::optional<Panel> pageToWrite(const TodayPaneSelection& before, const TodayPaneSelection& after, const Panel& page);
// "selectedPage" became `page`: the new selection when it names other content (an open selector
// closes); the same selection otherwise.
TodayPaneSelection afterPageChange(const TodayPaneSelection& selection, const Panel& page);
// The shown project to look up in the store because the workspace no longer holds it, if any.
std::optional<std::string> projectToVerify(const TodayPaneSelection& selection,
                                           const Platform::IdentifiedArray<ZelCore::Project>& projects);
// The title button: opens the selector over the content, or closes it back to that content.
TodayPaneSelection toggleSelector(const TodayPaneSelection& selection);
// A pick on the board: the Today pseudo-project gives the lists, anything else its page.
TodayPaneSelection selectBoardProject(const ZelCore::Project& project);
// The card the board shows as selected under the selector: what it was opened over, Today for the
// lists.
std::string boardSelectedProjectID(const Previous& opened);

// The Create button's records. A new project: untitled, without an area, first in its section,
// in the accent colour. A new area: untitled, expanded, after every area the workspace holds (the
// built-in "noArea" counted), 1 in an empty workspace.
ZelCore::Project newProject(std::string id);
ZelCore::Area newArea(std::string id, const Platform::IdentifiedArray<ZelCore::Area>& areas);

}  // namespace Vorna::TodayPaneRules
