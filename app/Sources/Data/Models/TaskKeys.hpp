/*
 * Declares one memory key for each kind of task record, so that code opening the same key works on
 * the same live collection. The keys store nothing on disk, so the collections have to be filled
 * again after each launch.
 */
#pragma once

// The live collections of the task side: tasks, projects, areas, sections and tags, each keyed
// by its record's `id` and empty at each launch.


#include "core/Sources/Models/Area.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "core/Sources/Models/UserTag.hpp"
#include "app/Sources/Data/Models/SharedValueBoxes.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Vorna::SharedKeys {

inline constexpr auto allTasks =
    Platform::SharedKey<Platform::IdentifiedArray<ZelCore::TaskDo>>::inMemory("allTasks");
inline constexpr auto allProjects =
    Platform::SharedKey<Platform::IdentifiedArray<ZelCore::Project>>::inMemory("allProjects");
inline constexpr auto allAreas = Platform::SharedKey<Platform::IdentifiedArray<ZelCore::Area>>::inMemory("allAreas");
inline constexpr auto allSections =
    Platform::SharedKey<Platform::IdentifiedArray<ZelCore::ProjectSection>>::inMemory("allSections");
inline constexpr auto allTags = Platform::SharedKey<Platform::IdentifiedArray<ZelCore::UserTag>>::inMemory("allTags");

}  // namespace Vorna::SharedKeys

// A collection type added above belongs in this list too, and in no other topic's list.
#define VORNA_TASK_KEY_VALUE_TYPES(X) \
  X(Platform::IdentifiedArray<ZelCore::TaskDo>) \
  X(Platform::IdentifiedArray<ZelCore::Project>) \
  X(Platform::IdentifiedArray<ZelCore::Area>) \
  X(Platform::IdentifiedArray<ZelCore::ProjectSection>) \
  X(Platform::IdentifiedArray<ZelCore::UserTag>)

// Stands outside the namespace because C++ allows an explicit instantiation only in a namespace
// that encloses the template, and `Vorna` does not enclose `Platform`.
VORNA_TASK_KEY_VALUE_TYPES(VORNA_SHARED_BOX_EXTERN)
