#pragma once

// One entry of the completed page's timeline: a completed task or a completed project, told apart
// by an id that names the kind ("task-<id>", "project-<id>").

#include <string>
#include <variant>

#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"

namespace Vorna {

struct ArchivedTimelineItem {
  std::variant<ZelCore::TaskDo, ZelCore::Project> value;

  static ArchivedTimelineItem task(ZelCore::TaskDo t) { return {std::move(t)}; }
  static ArchivedTimelineItem project(ZelCore::Project p) { return {std::move(p)}; }

  const ZelCore::TaskDo* asTask() const { return std::get_if<ZelCore::TaskDo>(&value); }
  const ZelCore::Project* asProject() const { return std::get_if<ZelCore::Project>(&value); }
  std::string id() const { return asTask() ? "task-" + asTask()->id : "project-" + asProject()->id; }
  bool operator==(const ArchivedTimelineItem&) const = default;
};

}  // namespace Vorna
