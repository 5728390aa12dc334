#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace Vorna {

// The page chosen in the sidebar. Only a project page carries a payload, the project's id.
struct Panel {
  enum class Kind { assistant, today, planner, inbox, completed, project, profile, recentlyDeleted, allProjects };

  Kind kind = Kind::today;
  std::string id;  // the project's id; empty for every other page

  constexpr Panel() = default;
  // Any page but a project's (a project page needs its id: use `project`).
  constexpr Panel(Kind pageKind) : kind(pageKind) {}  // NOLINT: implicit, reads as the page's name
  static Panel project(std::string projectID) {
    Panel panel(Kind::project);
    panel.id = std::move(projectID);
    return panel;
  }

  bool operator==(const Panel&) const = default;
};

}  // namespace Vorna

// The page's position among the cases, then for a project page its id.
template <>
struct std::hash<Vorna::Panel> {
  std::size_t operator()(const Vorna::Panel& panel) const noexcept;
};
