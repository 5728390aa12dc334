#pragma once

#include <string>
#include <variant>

#include "platform/Base/Date.hpp"

namespace Vorna {

// What the pointer is over while tasks are dragged.
struct TaskDropTarget {
  struct Task {
    std::string id;
    bool operator==(const Task&) const = default;
  };
  struct Project {
    std::string id;
    bool operator==(const Project&) const = default;
  };
  struct Section {
    std::string id;
    bool operator==(const Section&) const = default;
  };
  // A moment on the planner's time grid, compared exactly.
  struct Planner {
    Platform::Date date;
    bool operator==(const Planner&) const = default;
  };
  struct Unknown {
    bool operator==(const Unknown&) const = default;
  };

  std::variant<Task, Project, Section, Planner, Unknown> value = Unknown{};

  bool operator==(const TaskDropTarget&) const = default;
};

}  // namespace Vorna
