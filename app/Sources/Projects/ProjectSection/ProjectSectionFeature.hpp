#pragma once

// One section of a project page: its title (shown, edited in place, saved with every keystroke),
// its deletion with its tasks after a confirmation, and its part in dragging sections and tasks
// (which section is dragged, where the pointer is, which section a drag hovers over, the drop).
// Every section header of the board runs one; the page keeps one state per section as well. The
// states meet only through the shared selection and drag keys.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/Sources/Data/Models/FieldType.hpp"
#include "app/Sources/Data/Models/Point.hpp"
#include "app/Sources/Data/Models/TaskDropTarget.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Date.hpp"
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

struct ProjectSectionFeature {
  // The quick spring of the section's re-sends and of the drop's end.
  static constexpr auto spring = Platform::Animation::spring(0.15, 0.85, 0.25);
  // At most one drag update is taken per this many seconds.
  static constexpr double dragThrottleSeconds = 0.5;

  struct State {
    // The shared fields connect to their keys; title, colour and ids come from the section.
    explicit State(const ZelCore::ProjectSection& section);

    Platform::Shared<Platform::IdentifiedArray<ZelCore::ProjectSection>> allSections;
    Platform::Shared<Platform::IdentifiedArray<ZelCore::TaskDo>> allTasks;
    std::string color;
    Platform::Shared<std::vector<std::string>> draggedTasks;
    Platform::Shared<std::vector<std::string>> draggedSections;
    Platform::Shared<Point> dragPosition;
    Platform::Shared<std::optional<FieldType>> focusedField;
    std::string id;
    bool isEditing = false;
    std::string projectID;
    Platform::Shared<std::string> sectionDropDestination;
    Platform::Shared<std::vector<std::string>> selectedSections;
    Platform::Shared<std::optional<std::string>> selectedTask;
    bool showDeleteAlert = false;
    Platform::Shared<std::optional<TaskDropTarget>> taskDropTarget;
    Platform::Date lastDragTime = Platform::Date::distantPast();
    std::string title;

    bool isSelected() const;
    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, allSections, allTasks, color, draggedTasks, draggedSections, dragPosition, focusedField, id,
                 isEditing, projectID, sectionDropDestination, selectedSections, selectedTask, showDeleteAlert,
                 taskDropTarget, lastDragTime, title)
  };

  struct OnDrag {
    Point position;
    bool operator==(const OnDrag&) const = default;
  };
  struct SectionDropUpdated {
    Point position;
    bool operator==(const SectionDropUpdated&) const = default;
  };
  using DeleteButtonTapped = Platform::Tag<"deleteButtonTapped">;
  using DeleteConfirmationButtonTapped = Platform::Tag<"deleteConfirmationButtonTapped">;
  using FinishTaskEdit = Platform::Tag<"finishTaskEdit">;
  using PerformDrop = Platform::Tag<"performDrop">;
  using RenameButtonTapped = Platform::Tag<"renameButtonTapped">;
  using SectionDropEntered = Platform::Tag<"sectionDropEntered">;
  using TaskDropEntered = Platform::Tag<"taskDropEntered">;
  using TitleDoubleTapped = Platform::Tag<"titleDoubleTapped">;
  using TitleTapped = Platform::Tag<"titleTapped">;
  using Binding = Platform::BindingAction<State>;
  using Action = std::variant<Binding, OnDrag, SectionDropUpdated, DeleteButtonTapped, DeleteConfirmationButtonTapped,
                              FinishTaskEdit, PerformDrop, RenameButtonTapped, SectionDropEntered, TaskDropEntered,
                              TitleDoubleTapped, TitleTapped>;
  using Effect = Platform::Effect<Action>;

  // What a drop hands its effect, read before performDrop clears the drag keys.
  struct Drop {
    std::string sectionID;
    std::string taskID;
    std::string destinationID;
    std::string draggedSectionID;
  };
  // Files the first dragged task at the top of the section, or else moves the dragged section
  // after the recorded destination and renumbers; always ends with finishTaskEdit
  // (ProjectSectionFeature+Drop.cpp).
  static Platform::Async<void> performDrop(Platform::Send<Action> send, Drop drop, Platform::Logger logger);

  Platform::Logger logger{"ProjectSectionFeature"};

  Effect reduce(State& state, const Action& action) const;
};

}  // namespace Vorna
