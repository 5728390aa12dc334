#pragma once

// The saves a drag on the projects board starts and does not wait for. Each holds the board
// weakly: a board gone before its save runs saves nothing and reports nothing. A failure is
// logged in the board's category, shown as a warning, and mended on the board, after which
// `changed` tells the view to show the board's sections again.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/Sources/AllProjects/AllProjectsBoardSection.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

class ProjectsBoardState;

struct ProjectsBoardSaving {
  using Sections = std::vector<AllProjectsBoardSection>;

  [[nodiscard]] static Platform::Async<void> persistProjectOrder(std::weak_ptr<ProjectsBoardState> board,
                                                                 Sections sections, std::optional<Sections> snapshot,
                                                                 std::function<void()> changed);
  [[nodiscard]] static Platform::Async<void> persistAreaOrder(std::weak_ptr<ProjectsBoardState> board, Sections sections,
                                                              std::function<void()> changed);

  ProjectsBoardSaving() = delete;
};

}  // namespace Vorna
