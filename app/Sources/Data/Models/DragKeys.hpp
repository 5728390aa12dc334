#pragma once

// Drag and drop: what is being dragged, where, and over which target.

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/DragDirection.hpp"
#include "app/Sources/Data/Models/Point.hpp"
#include "app/Sources/Data/Models/SharedValueBoxes.hpp"
#include "app/Sources/Data/Models/TaskDropTarget.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Vorna::SharedKeys {

inline constexpr auto draggedTasks = Platform::SharedKey<std::vector<std::string>>::inMemory("draggedTasks");
inline constexpr auto draggedProjects = Platform::SharedKey<std::vector<std::string>>::inMemory("draggedProjects");
inline constexpr auto draggedSections = Platform::SharedKey<std::vector<std::string>>::inMemory("draggedSections");
inline constexpr auto draggedEvents = Platform::SharedKey<std::vector<std::string>>::inMemory("draggedEvents");
inline constexpr auto dragPosition = Platform::SharedKey<Point>::inMemory("dragPosition");
inline constexpr auto taskDropTarget = Platform::SharedKey<std::optional<TaskDropTarget>>::inMemory("taskDropTarget");
// The section over which a dragged section hovers; empty while none.
inline constexpr auto sectionDropDestination = Platform::SharedKey<std::string>::inMemory("sectionDropDestination");
// The direction and reference point of the drag-direction test of the task rows.
inline constexpr auto dragDirection =
    Platform::SharedKey<DragDirection>::inMemory("dragDirection", [] { return DragDirection::none; });
inline constexpr auto initialDragPosition = Platform::SharedKey<Point>::inMemory("initialDragPosition");

}  // namespace Vorna::SharedKeys

#define VORNA_DRAG_KEY_VALUE_TYPES(X) \
  X(Vorna::Point) \
  X(std::optional<Vorna::TaskDropTarget>) \
  X(Vorna::DragDirection)

VORNA_DRAG_KEY_VALUE_TYPES(VORNA_SHARED_BOX_EXTERN)
