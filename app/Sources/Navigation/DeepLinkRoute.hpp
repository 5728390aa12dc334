#pragma once

#include <string>
#include <variant>

#include "platform/Feature/Cases.hpp"

namespace Vorna {

// Where a link leads: a page, a stored task in the tray's editor, or a new empty task. The three
// cases that name a record carry its id, never empty.
struct DeepLinkRoute {
  using Planner = Platform::Tag<"planner">;
  using Today = Platform::Tag<"today">;
  struct Project {
    std::string id;
    bool operator==(const Project&) const = default;
  };
  struct TaskEditor {
    std::string id;
    bool operator==(const TaskEditor&) const = default;
  };
  using QuickAddToday = Platform::Tag<"quickAddToday">;
  using QuickAddInbox = Platform::Tag<"quickAddInbox">;
  struct QuickAddProject {
    std::string id;
    bool operator==(const QuickAddProject&) const = default;
  };

  std::variant<Planner, Today, Project, TaskEditor, QuickAddToday, QuickAddInbox, QuickAddProject> value;

  bool operator==(const DeepLinkRoute&) const = default;
};

}  // namespace Vorna
