#pragma once

// The arithmetic of the week grid's horizontal scrolling, apart from any widget: week starts, the
// axis lock and the 30-day reach of one live scroll, the fling velocity, the snap at the end of a
// gesture and the targets of programmatic moves. x is the horizontal origin in points; column i
// starts at i × dayWidth.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/Sources/Planner/MacPlanner/WeekViewController/ScrollAlignment.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

struct WeekScrollMath {
  static constexpr std::int64_t daysPerWeek = 7;
  static constexpr std::int64_t liveScrollReachDays = 30;
  static constexpr std::size_t maximumPanSamples = 20;
  static constexpr double velocityWindowSeconds = 0.15;
  static constexpr double flingVelocity = 600;   // points per second
  static constexpr double daySnapColumns = 2;    // moves shorter than this snap by days
  static constexpr double verticalLockPoints = 8;
  static constexpr double verticalLockRatio = 1.5;
  static constexpr double horizontalLockPoints = 12;
  static constexpr double horizontalLockDayShare = 0.05;
  static constexpr double horizontalLockRatio = 1.2;
  static constexpr double limitTolerance = 0.5;

  enum class AxisLockMode { none, evaluating, horizontal, vertical };

  // The axis lock of one live scroll. A step is judged only after the first (which turns none
  // into evaluating): more than 8 points down, and 1.5 times the sideways distance, lock vertical;
  // more than max(12, 5 % of a column) sideways, and 1.2 times the vertical distance, horizontal.
  struct AxisLock {
    AxisLockMode mode = AxisLockMode::none;
    double accumulatedDx = 0;
    double accumulatedDy = 0;
    double startOriginX = 0;

    void begin(double originX);
    void reset();
    // Counts a movement and returns the mode it leaves.
    AxisLockMode observe(double dx, double dy, double dayWidth);
    bool operator==(const AxisLock&) const = default;
  };

  struct PanSample {
    double time = 0;  // steady seconds
    double x = 0;     // translation: the start x minus the current x
    bool operator==(const PanSample&) const = default;
  };

  // What the end of a live scroll does.
  struct Snap {
    enum class Kind { none, day, week };
    Kind kind = Kind::none;
    double target = 0;
    bool operator==(const Snap&) const = default;
  };

  struct SnapInput {
    double x = 0;
    std::optional<double> startOriginX;
    std::optional<std::int64_t> startSunday;
    double dayWidth = 0;
    std::int64_t totalDays = 0;
    double canvasWidth = 0;
    double visibleWidth = 0;
  };

  using WeekStart = std::function<std::int64_t(std::int64_t)>;

  // The column of the Sunday on or before column i (the weekday of baseDate + i days in the
  // calendar), clamped to 0 … totalDays − 1; baseDate's own weekday when the day cannot be formed.
  static std::int64_t weekStartDayIndex(std::int64_t index, Platform::Date baseDate, const Platform::Calendar& calendar,
                                        std::int64_t totalDays);
  // round(x / max(dayWidth, 1)), halves away from zero.
  static std::int64_t currentColumn(double x, double dayWidth);
  // Keeps the newest 20.
  static void addPanSample(std::vector<PanSample>& samples, PanSample sample);
  // From the oldest to the newest sample of the last 0.15 s; 0 with fewer than two in all.
  static double panVelocity(const std::vector<PanSample>& samples, double now);
  // The x range one live scroll that started in the week of `startSunday` may reach.
  static std::pair<double, double> liveScrollRange(std::int64_t startSunday, double dayWidth, std::int64_t totalDays,
                                                   double canvasWidth, double visibleWidth);
  // The nearest column, or under a fling (|v| > 600) the next one in its direction.
  static double daySnapTarget(double x, double dayWidth, double velocity, std::int64_t totalDays);
  // Under two columns from the start a day snap, else whole weeks from the starting week (at most
  // 30 days away), none when the canvas is narrower than a week.
  static Snap snapTarget(const SnapInput& input, double velocity, const WeekStart& weekStart);
  // A programmatic target kept inside the canvas: min(x, canvas − visible), then at least 0.
  static double clampedTarget(double x, double canvasWidth, double visibleWidth);
  // The x that puts column `days` at the alignment's place.
  static double alignedX(std::int64_t days, double dayWidth, ScrollAlignment alignment, double visibleWidth);
};

}  // namespace Vorna
