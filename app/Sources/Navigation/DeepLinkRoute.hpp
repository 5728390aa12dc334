#pragma once

#include <string>
#include <variant>

namespace Vorna {

// Where a link leads: a page, a stored task in the tray's editor, or a new task. The three cases
// with an id carry a non-empty one.
struct DeepLinkRoute {
  struct Planner {
    bool operator==(const Planner&) const = default;
  };
  struct Today {
    bool operator==(const Today&) const = default;
  };
  struct Project {
    std::string id;
    bool operator==(const Project&) const = default;
  };
  struct TaskEditor {
    std::string id;
    bool operator==(const TaskEditor&) const = default;
  };
  struct QuickAddToday {
    bool operator==(const QuickAddToday&) const = default;
  };
  struct QuickAddInbox {
    bool operator==(const QuickAddInbox&) const = default;
  };
  struct QuickAddProject {
    std::string id;
    bool operator==(const QuickAddProject&) const = default;
  };
  using Value = std::variant<Planner, Today, Project, TaskEditor, QuickAddToday, QuickAddInbox, QuickAddProject>;

  Value value;
  bool operator==(const DeepLinkRoute&) const = default;
};

}  // namespace Vorna
