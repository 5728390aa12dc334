#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Components/TimeSeriesPoint.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/DesignSystem/ThemedColor.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/Locale.hpp"

class QLabel;

namespace Vorna {

class TimeSeriesChartView;
template <class T>
class ZelSegmentedPicker;

// The completion chart card: the range total (or the pointed bucket's value) as a large number,
// "Completed Tasks" in the line colour, the chart, and the range picker (day, week, month, year).
// The owner hands it the completion dates, so a change of tasks costs one pass over them.
class TaskCompletionChartCardView final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double chartHeight = 220, cardPadding = 20, stackSpacing = 20, headerSpacing = 4;
  struct Props {
    std::vector<Platform::Date> completionDates;
    ZelCore::ThemedColor lineColor;
    Platform::Date referenceDate;
    Platform::Calendar calendar = Platform::Calendar::current();
    Platform::Locale locale = Platform::Locale::current();
    // A day whose bucket is selected once on appear and after each change of range.
    std::optional<Platform::Date> initialSelectedIntervalStart;
  };
  explicit TaskCompletionChartCardView(Props props, QWidget* parent = nullptr);
  ~TaskCompletionChartCardView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  TimeSeriesRange selectedRange() const { return range_; }
  void setSelectedRange(TimeSeriesRange range);
  const std::optional<TimeSeriesPoint>& selectedPoint() const { return selected_; }
  const std::vector<TimeSeriesPoint>& series() const { return series_; }
  QString headline() const;
  TimeSeriesChartView* chart() const { return chart_; }

  // The texts of a point, as the chart shows and announces them.
  std::string detailText(const TimeSeriesPoint& point) const;
  std::string accessibilityText(const TimeSeriesPoint& point) const;
  static std::string valueText(const TimeSeriesPoint& point);

 protected:
  void textScaleChanged() override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild(const Platform::UI::Transaction& tx);
  void applyInitialSelection();
  void pushChart(const Platform::UI::Transaction& tx);

  Props props_;
  TimeSeriesRange range_ = TimeSeriesRange::week;
  std::optional<TimeSeriesPoint> selected_;
  bool appliedInitialSelection_ = false;
  std::vector<TimeSeriesPoint> series_;
  QLabel* number_ = nullptr;
  QLabel* caption_ = nullptr;
  TimeSeriesChartView* chart_ = nullptr;
  ZelSegmentedPicker<TimeSeriesRange>* picker_ = nullptr;
};

}  // namespace Vorna
