#pragma once

// Where the Today page's panes and resize bar go for a stored share and a width: worked out
// afresh at every layout, never stored.

namespace Vorna {

struct TodayLayout {
  static constexpr double barWidth = 8;

  double width = 1;          // the view's width, at least 1
  double fraction = 0;       // the task pane's share as shown: 0 (hidden), 1 (planner hidden) or 0.2 … 0.8
  bool leftHidden = false;
  bool plannerHidden = false;
  double leftWidth = 0;
  double barOffset = 0;      // from the leading edge

  bool collapsed() const { return leftHidden || plannerHidden; }

  // `plannerAvailable` false: no planner view is mounted yet, so the task pane takes the whole
  // width whatever the share says (the share itself is left as the user set it).
  static TodayLayout compute(double ratio, double viewWidth, bool plannerAvailable = true);
  bool operator==(const TodayLayout&) const = default;
};

}  // namespace Vorna
