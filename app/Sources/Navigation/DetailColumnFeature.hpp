#pragma once

// The main window's middle column. It always runs the Today page's feature, and keeps the page
// state of the project last chosen in the sidebar: when the column's view reports a project page,
// the state is built afresh (a built-in list from the model, any other project from the store, a
// completed one redirected to "completed") and the project page is asked to refresh. A newer
// request cancels a load still running, so the last choice decides. Each time the column comes
// on screen it starts the update of the user's badges.

#include <optional>
#include <string>
#include <variant>

#include "app/Sources/Data/Models/Panel.hpp"
#include "app/Sources/Projects/ProjectFeature/ProjectFeature.hpp"
#include "app/Sources/Today/TodayFeature.hpp"
#include "platform/Feature/BindingAction.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Composition.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

struct DetailColumnFeature {
  struct State {
    // The one "selectedPage" the root feature and the sidebar hold too.
    Platform::Shared<Panel> selectedPage;
    TodayFeature::State todayState;
    std::optional<ProjectFeature::State> projectState;

    explicit State(Platform::Shared<Panel> page) : selectedPage(std::move(page)) {}
    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, selectedPage, todayState, projectState)
  };

  struct ProjectAction {
    ProjectFeature::Action action;
    bool operator==(const ProjectAction&) const = default;
  };
  struct TodayAction {
    TodayFeature::Action action;
    bool operator==(const TodayAction&) const = default;
  };
  struct UpdateProject {
    std::string projectID;
    bool operator==(const UpdateProject&) const = default;
  };
  struct UpdateProjectState {
    ProjectFeature::State state;
    bool operator==(const UpdateProjectState&) const = default;
  };
  using OnAppear = Platform::Tag<"onAppear">;
  using UpdateUserBadges = Platform::Tag<"updateUserBadges">;
  using Action = std::variant<Platform::BindingAction<State>, ProjectAction, TodayAction, UpdateProject,
                              UpdateProjectState, OnAppear, UpdateUserBadges>;
  using Effect = Platform::Effect<Action>;
  enum class CancelID { projectLoad };

  static auto children() {
    return Platform::steps(Platform::scope<&State::todayState, &TodayAction::action>(TodayFeature{}),
                           Platform::ifLet<&State::projectState, &ProjectAction::action>(ProjectFeature{}));
  }

  Platform::Logger logger{"Navigation"};

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
