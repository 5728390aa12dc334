#pragma once

// What the Today page's left pane shows: the Today lists, one project's page (the built-in lists
// are the ids "inbox", "completed" and "deleted"), or the board for choosing a project, which
// remembers what it was opened over.

#include <optional>
#include <string>

namespace Vorna {

struct TodayPaneSelection {
  enum class Kind { today, project, selector };
  // The content a selector was opened over: the Today lists (no id) or a project.
  struct PreviousSelection {
    std::optional<std::string> projectID;
    bool operator==(const PreviousSelection&) const = default;
    static PreviousSelection today() { return {}; }
    static PreviousSelection project(std::string id) { return {std::move(id)}; }
  };

  Kind kind = Kind::today;
  std::string projectID;          // for `project`
  PreviousSelection previous;     // for `selector`

  static TodayPaneSelection today() { return {}; }
  static TodayPaneSelection project(std::string id) { return {Kind::project, std::move(id), {}}; }
  static TodayPaneSelection selector(PreviousSelection previous) { return {Kind::selector, {}, std::move(previous)}; }

  bool operator==(const TodayPaneSelection& other) const {
    if (kind != other.kind) return false;
    if (kind == Kind::project) return projectID == other.projectID;
    if (kind == Kind::selector) return previous == other.previous;
    return true;
  }
};

}  // namespace Vorna
