/*
 * Turns a task block's state into the geometry and colours that drawing and hit testing share. The
 * block's rectangle comes from its lane and vertical centre, and the pointer test works on that
 * same rectangle, so both agree on where the block stands. Selection is read by comparing the
 * app-wide selected task with the block's id, not from the state's own flag, and it decides the
 * text colour.
 */
#include "app/Sources/Planner/PlannerTask/PlannerTaskLook.hpp"

#include <algorithm>

namespace Vorna {

double PlannerTaskLook::blockCentreX(double dayWidth, std::int64_t lanes, std::int64_t lane) {
  // At least one lane keeps the division below defined. With a 200 point day, 2 lanes and lane 1,
  // the centre is 1.5 * 200 / 2 + 4 - 2 = 152.
  const auto count = static_cast<double>(std::max<std::int64_t>(lanes, 1));
  const auto index = static_cast<double>(lane);
  return (index + 0.5) * dayWidth / count + 4 * index - 2;
}

QRectF PlannerTaskLook::blockRect(const PlannerTaskFeature::State& state, double dayWidth) {
  const QPointF centre(blockCentreX(dayWidth, state.sameStartHourCount, state.sameStartHourIndex),
                       state.yPosition + verticalOffset);
  QRectF rect(0, 0, state.frameWidth, state.taskHeight);
  rect.moveCenter(centre);
  return rect;
}

std::optional<QRectF> PlannerTaskLook::previewRect(const PlannerTaskFeature::State& state, double offeredWidth) {
  if (!state.isDragging) return std::nullopt;
  QRectF rect(0, 0, offeredWidth - previewInset, state.taskHeight);
  // Moving the centre left by half the inset puts the left edge at 0, so the whole inset stays
  // free on the right.
  rect.moveCenter(QPointF(offeredWidth / 2 - previewInset / 2, state.timeYPosition + verticalOffset));
  return rect;
}

PlannerTaskLook::Region PlannerTaskLook::regionAt(const PlannerTaskFeature::State& state, double dayWidth,
                                                  QPointF point) {
  const QRectF block = blockRect(state, dayWidth);
  if (!block.contains(point)) return Region::outside;
  // The top strip is tested first, so it wins where the strips overlap in a block under 8 points
  // high.
  if (point.y() < block.top() + stripHeight) return Region::topStrip;
  if (point.y() >= block.bottom() - stripHeight) return Region::bottomStrip;
  return Region::body;
}

bool PlannerTaskLook::isSelected(const PlannerTaskFeature::State& state) {
  const auto selected = state.selectedTask.value();
  return selected && *selected == state.id;
}

ZelCore::Color PlannerTaskLook::blockColor(const PlannerTaskFeature::State& state) {
  return ZelCore::Color::fromHex(state.color);
}

double PlannerTaskLook::fillOpacity(bool selected, bool hovering) {
  if (selected) return 0.8;
  return hovering ? 0.4 : 0.2;
}

ZelCore::Color PlannerTaskLook::textColor(const PlannerTaskFeature::State& state, ZelCore::Appearance appearance) {
  if (isSelected(state)) return ZelCore::Color{1, 1, 1, 1};
  return ZelCore::Color::fromHex(appearance == ZelCore::Appearance::light ? state.lightModeTextColor
                                                                          : state.darkModeTextColor);
}

double PlannerTaskLook::blockOpacity(const PlannerTaskFeature::State& state) {
  return state.isDragging ? draggingOpacity : 1;
}

}  // namespace Vorna
