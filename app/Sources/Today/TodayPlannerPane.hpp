#pragma once

// The mount point of the planner pane: a maker of the planner page. The program's value makes a
// new planner page (with its own store) each time the pane comes in; tests leave it empty, and
// the Today page then shows its task pane at the whole width.

#include <QWidget>

#include <functional>
#include <memory>
#include <string_view>

namespace Vorna {

struct TodayPlannerPaneKey {
  using Value = std::function<std::unique_ptr<QWidget>()>;
  static constexpr std::string_view name = "todayPlannerPane";
  static Value liveValue();
  static Value testValue() { return {}; }
};

}  // namespace Vorna
