/*
 * Turns scroll movements and positions into locks, ranges and snap targets. A live scroll starts
 * with `AxisLock::begin`, feeds its steps to `observe` and its positions to `addPanSample`; at the
 * end `panVelocity` gives the speed that `snapTarget` uses to choose a resting place. Apart from
 * the axis lock and the sample list, which the caller owns, no state is kept between calls.
 */
#include "app/Sources/Planner/MacPlanner/WeekViewController/WeekScrollMath.hpp"

#include <algorithm>
#include <cmath>

namespace Vorna {

namespace {
// At least one point, so that a grid without a width yet does not cause a division by zero.
double columnWidth(double dayWidth) { return std::max(dayWidth, 1.0); }
}  // namespace

void WeekScrollMath::AxisLock::begin(double originX) {
  mode = AxisLockMode::evaluating;
  accumulatedDx = 0;
  accumulatedDy = 0;
  startOriginX = originX;
}

// Leaves `startOriginX` as it was; `begin` sets it anew.
void WeekScrollMath::AxisLock::reset() {
  mode = AxisLockMode::none;
  accumulatedDx = 0;
  accumulatedDy = 0;
}

WeekScrollMath::AxisLockMode WeekScrollMath::AxisLock::observe(double dx, double dy, double dayWidth) {
  switch (mode) {
    case AxisLockMode::none:
      mode = AxisLockMode::evaluating;  // this movement is not counted
      break;
    case AxisLockMode::evaluating: {
      accumulatedDx += dx;
      accumulatedDy += dy;
      const double DX = std::abs(accumulatedDx);
      const double DY = std::abs(accumulatedDy);
      // Sums are compared, not single steps, so slow drags lock too. Sums of 5 across and 10 down
      // lock vertical, as 10 > 8 and 10 > 7.5. With 400-point columns a horizontal lock needs more
      // than 20 points, as 5 % exceeds 12. A diagonal that meets neither ratio stays undecided.
      if (DY > verticalLockPoints && DY > verticalLockRatio * DX) {
        mode = AxisLockMode::vertical;
      } else if (DX > std::max(horizontalLockPoints, horizontalLockDayShare * dayWidth) && DX > horizontalLockRatio * DY) {
        mode = AxisLockMode::horizontal;
      }
      break;
    }
    // A lock holds until `begin` or `reset`, whatever direction later steps take.
    case AxisLockMode::horizontal:
    case AxisLockMode::vertical:
      break;
  }
  return mode;
}

std::int64_t WeekScrollMath::weekStartDayIndex(std::int64_t index, Platform::Date baseDate, const Platform::Calendar& calendar,
                                               std::int64_t totalDays) {
  const Platform::Date date =
      calendar.dateByAdding(Platform::Calendar::Component::day, static_cast<int>(index), baseDate).value_or(baseDate);
  const int weekday = calendar.component(Platform::Calendar::Component::weekday, date);
  // Weekdays count from 1 for Sunday: column 10 on a Wednesday (4) gives 10 − 4 + 1 = 7. A week
  // that began before column 0 gives 0.
  return std::clamp<std::int64_t>(index - weekday + 1, 0, std::max<std::int64_t>(totalDays - 1, 0));
}

std::int64_t WeekScrollMath::currentColumn(double x, double dayWidth) {
  return static_cast<std::int64_t>(std::round(x / columnWidth(dayWidth)));
}

void WeekScrollMath::addPanSample(std::vector<PanSample>& samples, PanSample sample) {
  samples.push_back(sample);
  if (samples.size() > maximumPanSamples) samples.erase(samples.begin(), samples.end() - maximumPanSamples);
}

double WeekScrollMath::panVelocity(const std::vector<PanSample>& samples, double now) {
  if (samples.size() < 2) return 0;
  // Relies on samples being in time order: the first recent one is then the oldest in the window.
  // If just the newest is recent, it is both ends and the time check below returns 0.
  const auto first = std::ranges::find_if(samples, [&](const PanSample& s) { return now - s.time < velocityWindowSeconds; });
  if (first == samples.end()) return 0;
  const PanSample& last = samples.back();
  if (last.time <= first->time) return 0;
  return (last.x - first->x) / (last.time - first->time);
}

// From Sunday column 70 with 100-point columns the range is 4000 to 10000, cut at column 0, at the
// last column and where the view meets the canvas end.
std::pair<double, double> WeekScrollMath::liveScrollRange(std::int64_t startSunday, double dayWidth, std::int64_t totalDays,
                                                          double canvasWidth, double visibleWidth) {
  const double w = columnWidth(dayWidth);
  const double lower = static_cast<double>(std::max<std::int64_t>(startSunday - liveScrollReachDays, 0)) * w;
  const double upper = std::min(static_cast<double>(std::min(startSunday + liveScrollReachDays, totalDays - 1)) * w,
                                canvasWidth - visibleWidth);
  return {lower, upper};
}

double WeekScrollMath::daySnapTarget(double x, double dayWidth, double velocity, std::int64_t totalDays) {
  const double c = x / dayWidth;
  double column = std::round(c);
  // Pan samples hold start minus current x, so a negative velocity means x is growing and the next
  // column is the higher one. At x = 230 with 100-point columns, −700 gives column 3, while 0 or
  // +700 gives 2.
  if (velocity < -flingVelocity) column = std::ceil(c);
  if (velocity > flingVelocity) column = std::floor(c);
  column = std::clamp(column, 0.0, static_cast<double>(std::max<std::int64_t>(totalDays - 1, 0)));
  return dayWidth * column;
}

WeekScrollMath::Snap WeekScrollMath::snapTarget(const SnapInput& in, double velocity, const WeekStart& weekStart) {
  const double w = columnWidth(in.dayWidth);
  const double week = static_cast<double>(daysPerWeek) * w;
  if (in.canvasWidth < week) return {};
  if (in.startOriginX && std::abs(in.x - *in.startOriginX) / w < daySnapColumns) {
    return {Snap::Kind::day, daySnapTarget(in.x, in.dayWidth, velocity, in.totalDays)};
  }
  const std::int64_t g = in.startSunday.value_or(weekStart(currentColumn(in.x, in.dayWidth)));
  // Without a start position the distance moved is zero, so the nearest-week branch below is
  // taken.
  const double h = in.startOriginX.value_or(in.x);
  const std::int64_t lower = weekStart(g - liveScrollReachDays);
  const std::int64_t upper = weekStart(g + liveScrollReachDays);
  const auto weeks = static_cast<std::int64_t>(std::round((in.x - h) / week));
  std::int64_t column = 0;
  if (weeks != 0) {
    // From week column 70 with 700-point weeks, a move of 1100 points rounds to 2 weeks and gives
    // column 84. The reach limits are week starts themselves, so a capped move still ends on one.
    column = std::max(lower, std::min({g + daysPerWeek * weeks, upper, in.totalDays - daysPerWeek}));
  } else {
    // Under half a week of movement: rounds to the nearest multiple of seven columns, so column 73
    // goes to 70.
    column = static_cast<std::int64_t>(std::round(in.x / w / static_cast<double>(daysPerWeek))) * daysPerWeek;
    column = std::clamp<std::int64_t>(column, 0, std::max<std::int64_t>(in.totalDays - daysPerWeek, 0));
  }
  const double target = std::min(std::max(in.canvasWidth - in.visibleWidth, 0.0), w * static_cast<double>(column));
  return {Snap::Kind::week, target};
}

double WeekScrollMath::clampedTarget(double x, double canvasWidth, double visibleWidth) {
  // The outer maximum comes last, so a canvas narrower than the view gives 0, not a negative x.
  return std::max(std::min(canvasWidth - visibleWidth, x), 0.0);
}

double WeekScrollMath::alignedX(std::int64_t days, double dayWidth, ScrollAlignment alignment, double visibleWidth) {
  double x = static_cast<double>(days) * dayWidth;
  // The room left beside one column. In a 700-point view with 100-point columns it is 600, so
  // column 10 gets x = 1000 leading, 700 centred and 400 trailing. The result is not limited to
  // the canvas; `clampedTarget` does that.
  const double slack = std::max(visibleWidth - dayWidth, 0.0);
  if (alignment == ScrollAlignment::center) x -= 0.5 * slack;
  if (alignment == ScrollAlignment::trailing) x -= slack;
  return x;
}

}  // namespace Vorna
