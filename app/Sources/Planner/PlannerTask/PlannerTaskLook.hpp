#pragma once

// What a task block on the hour grid looks like, derived from its state: where the block and its
// landing preview stand, which part of the block the pointer is over, and its colours. Pure
// functions of the state, the day column's width and the appearance, so the view draws and hits
// exactly what they say.

#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <optional>
#include <string>

#include "app/Sources/Planner/PlannerTask/PlannerTaskFeature.hpp"
#include "core/Sources/DesignSystem/Appearance.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

struct PlannerTaskLook {
  // The block's centre lies this far below its state's vertical centre.
  static constexpr double verticalOffset = 21;
  static constexpr double cornerRadius = ZelCore::Radius::small;
  static constexpr double previewLineWidth = 2;
  static constexpr double previewInset = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double stripHeight = 4;
  static constexpr double dragThreshold = 10;
  static constexpr double contentSpacing = 6;
  static constexpr double horizontalPadding = 6;
  static constexpr double verticalPadding = 4;
  static constexpr double titlePadding = 2;
  static constexpr double strikeOpacity = 0.75;
  static constexpr double draggingOpacity = 0.5;

  enum class Region { outside, body, topStrip, bottomStrip };

  // The centre of lane `lane` of `lanes` in a day `dayWidth` wide: 4 points right per lane before
  // it, 2 points left.
  static double blockCentreX(double dayWidth, std::int64_t lanes, std::int64_t lane);
  static QRectF blockRect(const PlannerTaskFeature::State& state, double dayWidth);
  // The outline of where a move lands, in space `offeredWidth` wide; none while no move runs.
  static std::optional<QRectF> previewRect(const PlannerTaskFeature::State& state, double offeredWidth);
  static Region regionAt(const PlannerTaskFeature::State& state, double dayWidth, QPointF point);

  static bool isSelected(const PlannerTaskFeature::State& state);
  static ZelCore::Color blockColor(const PlannerTaskFeature::State& state);
  // The block colour at 0.8 when selected, else 0.4 under the pointer and 0.2 otherwise.
  static double fillOpacity(bool selected, bool hovering);
  // White when selected; otherwise the state's text colour for the appearance.
  static ZelCore::Color textColor(const PlannerTaskFeature::State& state, ZelCore::Appearance appearance);
  static double blockOpacity(const PlannerTaskFeature::State& state);
};

}  // namespace Vorna
