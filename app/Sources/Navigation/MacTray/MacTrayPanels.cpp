#include "app/Sources/Navigation/MacTray/MacTrayPanels.hpp"

#include "app/Sources/AllProjects/AreaEditor/AreaEditorView.hpp"
#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Projects/ProjectEditor/ProjectEditorView.hpp"
#include "app/Sources/TaskEditor/TaskEditorView.hpp"

namespace Vorna {

// Each factory makes the editor with a store of its own; the tray calls it once per selected id
// and keeps what it made, so typing (which rewrites "allTasks") never rebuilds the store.
MacTrayPanels MacTrayPanelsKey::liveValue() {
  return {.task = [](const ZelCore::TaskDo& task) -> std::unique_ptr<QWidget> {
            auto view = std::make_unique<TaskEditorView>(TaskEditorView::Props{.store = TaskEditorView::makeStore(task)});
            // The tray's own New Task focuses the panel: the keyboard lands in the title.
            view->setFocusProxy(&view->titleField()->entry());
            return view;
          },
          .project = [](const ZelCore::Project& project) -> std::unique_ptr<QWidget> {
            auto view = ProjectEditorView::make(project);
            view->setFocusProxy(&view->titleField().entry());
            return view;
          },
          .area = [](const ZelCore::Area& area) -> std::unique_ptr<QWidget> {
            auto view = AreaEditorView::make(area);
            view->setFocusProxy(&view->titleField().entry());
            return view;
          }};
}

}  // namespace Vorna
