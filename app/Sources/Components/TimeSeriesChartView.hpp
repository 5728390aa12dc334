#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Components/Binding.hpp"
#include "app/Sources/Components/TimeSeriesPoint.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/DesignSystem/ThemedColor.hpp"
#include "platform/UI/Animated.hpp"

class QPainterPath;

namespace Vorna {

// A hand-drawn line chart of a short series over consecutive intervals: separators between
// buckets, a smooth line that draws itself in, and, for the point under the pointer (or picked
// with Left and Right while focused), a rule, a marker and a floating label with the owner's text.
class TimeSeriesChartView final : public ControlWidget {
  Q_OBJECT
 public:
  using Text = std::function<std::string(const TimeSeriesPoint&)>;
  struct Props {
    std::vector<TimeSeriesPoint> points;
    TimeSeriesRange range = TimeSeriesRange::week;
    ZelCore::ThemedColor lineColor;
    Text valueText;
    Text detailText;
    Text accessibilityText;
    // The owner's selection; without one the chart keeps its own.
    std::optional<Binding<std::optional<TimeSeriesPoint>>> externalSelection;
    std::function<void(const std::optional<TimeSeriesPoint>&)> onSelectionChanged;
  };
  static constexpr double lineWidth = 4, markerOuter = 22, markerInner = 12, drawDuration = 0.75;

  explicit TimeSeriesChartView(Props props, QWidget* parent = nullptr);
  ~TimeSeriesChartView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  std::optional<TimeSeriesPoint> selection() const;
  // The fraction of the line drawn now (the draw-in animation).
  double lineProgress() const { return progress_.value(); }
  // Replays the draw-in from nothing.
  void replayLine(const Platform::UI::Transaction& tx);
  QSize sizeHint() const override { return {520, 220}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void applySelection(const std::optional<TimeSeriesPoint>& next);
  void setSelection(const std::optional<TimeSeriesPoint>& next);
  void updateAccessibility();

  Props props_;
  std::optional<TimeSeriesPoint> localSelection_;
  bool appeared_ = false;
  Platform::UI::Animated<double> progress_;
};

}  // namespace Vorna
