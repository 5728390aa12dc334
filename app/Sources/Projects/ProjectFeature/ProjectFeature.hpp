#pragma once

// The project page's feature as the detail column keeps it: the page's id, its project and
// whether the project editor is open. `updateProject` refreshes the project: a built-in list from
// the model, any other from the project store; a failed read is logged and shown as a warning.

#include <string>
#include <variant>

#include "core/Sources/Models/Project.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

struct ProjectFeature {
  struct State {
    std::string id;
    ZelCore::Project project;
    bool showProjectEditorSheet = false;

    State(std::string pageID, ZelCore::Project pageProject, bool showEditor = false)
        : id(std::move(pageID)), project(std::move(pageProject)), showProjectEditorSheet(showEditor) {}
    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, id, project, showProjectEditorSheet)
  };
  using UpdateProject = Platform::Tag<"updateProject">;
  struct UpdateProjectValue {
    ZelCore::Project project;
    bool operator==(const UpdateProjectValue&) const = default;
  };
  using Action = std::variant<UpdateProject, UpdateProjectValue>;
  using Effect = Platform::Effect<Action>;

  Platform::Logger logger{"ProjectFeature"};

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
