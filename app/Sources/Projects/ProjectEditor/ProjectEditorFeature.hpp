#pragma once

// The project editor of the tray: an editable copy of one project's title, description, colour,
// icon and completion. Each edit stores only the field it changed, at once, with the moment of
// its action, so the last edit wins and a change made elsewhere to another field survives. The
// editor completes the project (after a confirmation while it has open tasks), marks it active
// again, and deletes it after a confirmation. It never reloads its project.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/Sources/Data/Models/FieldType.hpp"
#include "app/Sources/Projects/ProjectEditor/AreaSelection.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/Feature/BindingAction.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Feature/SharedValues.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

struct ProjectEditorFeature {
  // The quick spring of the form's fields and grids, and the slow one of its buttons.
  static constexpr auto fieldSpring = Platform::Animation::spring(0.15, 0.85, 0.25);
  static constexpr auto buttonSpring = Platform::Animation::spring(0.5, 1.0, 0);

  struct State {
    explicit State(const ZelCore::Project& project);

    Platform::Shared<Platform::IdentifiedArray<ZelCore::TaskDo>> allTasks;
    std::optional<AreaSelectionFeature::State> areaSelectionState;
    std::vector<std::string> availableIcons;
    std::optional<FieldType> focusedField;
    std::optional<std::string> highlightedColor;
    std::optional<std::string> highlightedIcon;
    std::string id;
    int incompleteTaskCount = 0;
    bool isCompleted = false;
    std::string notes;
    std::string selectedColor;
    std::optional<std::string> selectedIcon;
    bool shouldDismissEditor = false;
    bool showAreaSelection = false;
    bool showColorPicker = false;
    bool showCompleteConfirmation = false;
    bool showDeleteConfirmation = false;
    bool showIconPicker = false;
    bool showUncompleteConfirmation = false;
    std::string title;

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, allTasks, areaSelectionState, availableIcons, focusedField, highlightedColor,
                 highlightedIcon, id, incompleteTaskCount, isCompleted, notes, selectedColor, selectedIcon,
                 shouldDismissEditor, showAreaSelection, showColorPicker, showCompleteConfirmation,
                 showDeleteConfirmation, showIconPicker, showUncompleteConfirmation, title)
  };

  using Binding = Platform::BindingAction<State>;
  struct ColorTapped {
    std::string color;
    bool operator==(const ColorTapped&) const = default;
  };
  struct IconTapped {
    std::string icon;
    bool operator==(const IconTapped&) const = default;
  };
  struct SetFocusedField {
    std::optional<FieldType> field;
    bool operator==(const SetFocusedField&) const = default;
  };
  struct TitleDoneButtonTapped {
    std::string newTitle;
    bool operator==(const TitleDoneButtonTapped&) const = default;
  };
  using ColorButtonTapped = Platform::Tag<"colorButtonTapped">;
  using CompleteButtonTapped = Platform::Tag<"completeButtonTapped">;
  using CompleteConfirmationButtonTapped = Platform::Tag<"completeConfirmationButtonTapped">;
  using CompleteProjectFinished = Platform::Tag<"completeProjectFinished">;
  using DeleteButtonTapped = Platform::Tag<"deleteButtonTapped">;
  using DeleteConfirmationButtonTapped = Platform::Tag<"deleteConfirmationButtonTapped">;
  using IconButtonTapped = Platform::Tag<"iconButtonTapped">;
  using UncompleteButtonTapped = Platform::Tag<"uncompleteButtonTapped">;
  using UncompleteConfirmationButtonTapped = Platform::Tag<"uncompleteConfirmationButtonTapped">;
  using UncompleteProjectFinished = Platform::Tag<"uncompleteProjectFinished">;
  using Action = std::variant<Binding, ColorTapped, IconTapped, SetFocusedField, TitleDoneButtonTapped,
                              ColorButtonTapped, CompleteButtonTapped, CompleteConfirmationButtonTapped,
                              CompleteProjectFinished, DeleteButtonTapped, DeleteConfirmationButtonTapped,
                              IconButtonTapped, UncompleteButtonTapped, UncompleteConfirmationButtonTapped,
                              UncompleteProjectFinished>;
  using Effect = Platform::Effect<Action>;

  Platform::Logger logger{"ProjectEditorFeature"};

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
