/*
 * Turns a stored share or point width into pane geometry, with the bar centred on the boundary but
 * kept inside the view.
 */
#include "app/Sources/Today/TodayLayout.hpp"

#include <algorithm>

namespace Vorna {

TodayLayout TodayLayout::compute(double ratio, double viewWidth, bool plannerAvailable) {
  TodayLayout layout;
  layout.width = std::max(viewWidth, 1.0);
  const double x = ratio > 1 ? ratio / layout.width : ratio;
  layout.fraction = x < 0.2 ? 0 : x > 0.8 ? 1 : x;
  if (!plannerAvailable) layout.fraction = 1;
  layout.leftHidden = layout.fraction == 0;
  layout.plannerHidden = layout.fraction == 1;
  layout.leftWidth = layout.fraction * layout.width;
  // At width 1000 a share of 0.3 puts the bar at 296; a share of 1 gives 992, not 996.
  layout.barOffset = std::min(std::max(layout.width - barWidth, 0.0), std::max(layout.leftWidth - barWidth / 2, 0.0));
  return layout;
}

}  // namespace Vorna
