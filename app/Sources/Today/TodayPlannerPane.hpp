#pragma once

// The mount point of the planner pane: a maker of the planner view, filled by the planner when it
// comes. Until then it is empty and the Today page shows its task pane at the whole width.

#include <QWidget>

#include <functional>
#include <memory>
#include <string_view>

namespace Vorna {

struct TodayPlannerPaneKey {
  using Value = std::function<std::unique_ptr<QWidget>()>;
  static constexpr std::string_view name = "todayPlannerPane";
  static Value liveValue() { return {}; }
  static Value testValue() { return {}; }
};

}  // namespace Vorna
