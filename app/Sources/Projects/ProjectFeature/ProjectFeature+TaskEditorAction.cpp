#include "app/Sources/Projects/ProjectFeature/ProjectFeature.hpp"

namespace Vorna {

// The editor has already handled the action while it is open; the page only closes it when its
// task moves to another project or is deleted.
ProjectFeature::Effect ProjectFeature::taskEditorReducer(State& state, const TaskEditorFeature::Action& action) {
  if (const auto* selected = std::get_if<TaskEditorFeature::ProjectSelected>(&action)) {
    if (selected->projectID != state.id) {
      state.showProjectEditor = false;
      state.taskEditorState.reset();
      state.showTaskEditorSheet = false;
    }
  } else if (std::holds_alternative<TaskEditorFeature::DeleteButtonTapped>(action)) {
    state.showTaskEditorSheet = false;
    state.taskEditorState.reset();
    state.selectedTask.set(std::nullopt);
    state.showProjectEditor = false;
  }
  return {};
}

}  // namespace Vorna
