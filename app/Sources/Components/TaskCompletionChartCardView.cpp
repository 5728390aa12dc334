/*
 * Keeps a headline number, a chart and a range picker in step with one list of completion dates.
 * New props or a new range lead to rebuild, which has TaskCompletionSeriesBuilder count the dates
 * into series_, and pushChart then hands that series to the chart and refreshes the number. The
 * selected point is shared state: the card holds it in selected_, while the chart reads and writes
 * it through a binding. A preset selection is tried once per range, and appliedInitialSelection_
 * remembers that it was.
 */
#include "app/Sources/Components/TaskCompletionChartCardView.hpp"

#include <QLabel>
#include <QPainter>

#include <cmath>

#include "app/Sources/Components/TaskCompletionSeriesBuilder.hpp"
#include "app/Sources/Components/TimeSeriesChartView.hpp"
#include "app/Sources/Components/TimeSeriesSelection.hpp"
#include "app/Sources/Components/ZelSegmentedPicker.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/Base/DateIntervalFormatter.hpp"
#include "platform/Base/NumberFormatter.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
// Rounds to the nearest integer, halves away from zero, so 2.5 becomes 3. If the formatter gives
// no text, the plain digits are used.
std::string wholeNumber(double value) {
  const auto n = static_cast<std::int64_t>(std::llround(value));
  return Platform::NumberFormatter(Platform::NumberFormatter::Style::decimal).string(n).value_or(std::to_string(n));
}

// A key without a localized text is shown as it stands, so a label is not left blank for want of a
// translation.
QString cardText(const char* key) {
  const LocalizedStringKey localized(key);
  return QString::fromStdString(localized.localizedText().value_or(key));
}
}  // namespace

TaskCompletionChartCardView::TaskCompletionChartCardView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // The raw pointers are taken first, because the unique_ptrs are empty once they have been moved
  // into the layout below.
  auto number = std::make_unique<QLabel>();
  number_ = number.get();
  auto caption = std::make_unique<QLabel>(cardText("Completed Tasks"));
  caption_ = caption.get();
  using Picker = ZelSegmentedPicker<TimeSeriesRange>;
  // The picker reads range_ and writes through setSelectedRange, so a click takes the same path as
  // a call from code.
  UI::Box::make(
      this,
      vstack({.spacing = stackSpacing, .alignment = UI::Alignment::fill},
             vstack({.spacing = headerSpacing, .alignment = UI::Alignment::leading},
                    control(std::unique_ptr<QWidget>(std::move(number))), control(std::unique_ptr<QWidget>(std::move(caption)))),
             control(chart_, TimeSeriesChartView::Props{.lineColor = props_.lineColor}).frame(std::nullopt, chartHeight).maxSize(UI::infinity, chartHeight),
             control(picker_, Picker::Props{.selection = {[this] { return range_; }, [this](TimeSeriesRange range) { setSelectedRange(range); }},
                                            .items = {{TimeSeriesRange::day, LocalizedStringKey("Day"), std::nullopt},
                                                      {TimeSeriesRange::week, LocalizedStringKey("Week"), std::nullopt},
                                                      {TimeSeriesRange::month, LocalizedStringKey("Month"), std::nullopt},
                                                      {TimeSeriesRange::year, LocalizedStringKey("Year"), std::nullopt}}})
                 .maxSize(UI::infinity))
          .padding(cardPadding));
  number_->setAccessibleName(QStringLiteral("Completed tasks in the range"));
  tint(*number_, DC::neutral());
  tint(*caption_, props_.lineColor);
  textScaleChanged();
  // Must follow the layout, since it uses chart_ and number_. series_ is still empty here, so a
  // series with buckets counts as changed and the initial selection is tried at once.
  rebuild(UI::Transaction::none());
}

TaskCompletionChartCardView::~TaskCompletionChartCardView() = default;

// The range and appliedInitialSelection_ are kept, so once the initial selection has been tried, a
// new initialSelectedIntervalStart waits for the next change of range.
void TaskCompletionChartCardView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  tint(*caption_, props_.lineColor);
  rebuild(tx);
}

void TaskCompletionChartCardView::setSelectedRange(TimeSeriesRange range) {
  if (range == range_) return;
  range_ = range;
  // Selection and flag are cleared before the rebuild, so that the initial day can be looked up
  // again among the new buckets.
  selected_.reset();
  appliedInitialSelection_ = false;
  rebuild(UI::Transaction::current());
  // Does something only when rebuild saw the same ids and skipped this step; otherwise the flag is
  // already set. The push after it carries such a late selection to the chart.
  applyInitialSelection();
  pushChart(UI::Transaction::current());
  picker_->refresh();
}

void TaskCompletionChartCardView::rebuild(const UI::Transaction& tx) {
  const TaskCompletionSeriesBuilder builder{props_.calendar, props_.referenceDate};
  std::vector<TimeSeriesPoint> next = builder.series(range_, props_.completionDates);
  // The sizes are compared first, so std::equal cannot run past the end of series_. Only ids count
  // here: new values in the same buckets leave the selection alone.
  const bool idsChanged = next.size() != series_.size() ||
                          !std::equal(next.begin(), next.end(), series_.begin(),
                                      [](const TimeSeriesPoint& a, const TimeSeriesPoint& b) { return a.id == b.id; });
  series_ = std::move(next);
  // This needs the new series_ in place, as the old selection is looked up in it and dropped when
  // it has no index there.
  if (idsChanged && !TimeSeriesSelection::selectedIndex(series_, selected_)) selected_.reset();
  if (idsChanged) applyInitialSelection();
  pushChart(tx);
}

void TaskCompletionChartCardView::applyInitialSelection() {
  if (appliedInitialSelection_) return;
  // Set before the checks, so a missing day or a day without a bucket also uses up the one attempt
  // for this range.
  appliedInitialSelection_ = true;
  if (!props_.initialSelectedIntervalStart) return;
  const Platform::Date day = *props_.initialSelectedIntervalStart;
  selected_.reset();
  for (const TimeSeriesPoint& point : series_) {
    // Only the start of a bucket is compared. With 7-day buckets a day in the middle of one
    // matches nothing, while with hourly buckets the first hour of that day in the window wins.
    if (point.interval.start == day || props_.calendar.isDateInSameDayAs(point.interval.start, day)) {
      selected_ = point;
      break;
    }
  }
}

// The selected point is found again by id and not read from selected_, whose value may be older
// than the series. Without a match the sum is shown: buckets of 1, 0 and 2 give 3.
QString TaskCompletionChartCardView::headline() const {
  if (selected_) {
    for (const TimeSeriesPoint& point : series_) {
      if (point.id == selected_->id) return QString::fromStdString(wholeNumber(point.value));
    }
  }
  double sum = 0;
  for (const TimeSeriesPoint& point : series_) sum += point.value;
  return QString::fromStdString(wholeNumber(sum));
}

// The callbacks capture this, so the chart must not call them after the card is gone.
void TaskCompletionChartCardView::pushChart(const UI::Transaction& tx) {
  chart_->setProps({.points = series_,
                    .range = range_,
                    .lineColor = props_.lineColor,
                    .valueText = [](const TimeSeriesPoint& point) { return valueText(point); },
                    .detailText = [this](const TimeSeriesPoint& point) { return detailText(point); },
                    .accessibilityText = [this](const TimeSeriesPoint& point) { return accessibilityText(point); },
                    .externalSelection = Binding<std::optional<TimeSeriesPoint>>{[this] { return selected_; },
                                                                                 [this](std::optional<TimeSeriesPoint> point) {
                                                                                   // The chart made this change itself, so only the
                                                                                   // number is refreshed and no props are pushed back.
                                                                                   selected_ = std::move(point);
                                                                                   number_->setText(headline());
                                                                                 }}},
                   tx);
  number_->setText(headline());
}

std::string TaskCompletionChartCardView::valueText(const TimeSeriesPoint& point) { return wholeNumber(point.value); }

std::string TaskCompletionChartCardView::detailText(const TimeSeriesPoint& point) const {
  if (range_ == TimeSeriesRange::month) {
    Platform::DateIntervalFormatter formatter;
    formatter.setLocale(props_.locale);
    // The calendar that cut the buckets also gives the time zone, so a label names the same day as
    // its bucket.
    formatter.setTimeZone(props_.calendar.timeZone());
    formatter.setDateTemplate("MMM d");
    // The end of a bucket is exclusive, so it is moved back by 1: a bucket from 1 May to the start
    // of 8 May reads as ending on 7 May.
    return formatter.string(point.interval.start, point.interval.end().addingTimeInterval(-1));
  }
  Platform::DateFormatter formatter;
  formatter.setLocale(props_.locale);
  formatter.setTimeZone(props_.calendar.timeZone());
  // In these templates j asks for the hour in the locale's own 12 or 24 hour form.
  formatter.setLocalizedDateFormatFromTemplate(range_ == TimeSeriesRange::day    ? "EEE d, j"
                                               : range_ == TimeSeriesRange::week ? "EEE d"
                                                                                 : "MMM y");
  return formatter.string(point.interval.start);
}

std::string TaskCompletionChartCardView::accessibilityText(const TimeSeriesPoint& point) const {
  return detailText(point) + ", " + valueText(point) + " " + cardText("Tasks").toStdString();
}

// The constructor calls this too, so both labels must exist by then.
void TaskCompletionChartCardView::textScaleChanged() {
  number_->setFont(customFont(TextStyle::largeTitle, FontWeight::bold));
  caption_->setFont(customFont(TextStyle::headline, FontWeight::medium));
}

void TaskCompletionChartCardView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  // Does nothing if a rebuild has already tried the selection; the push then brings the chart up
  // to date as the card appears.
  applyInitialSelection();
  pushChart(UI::Transaction::none());
}

// Paints only the card's background and border; the labels, chart and picker are child widgets
// that draw themselves on top.
void TaskCompletionChartCardView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  RoundedBackground{.borderColor = DC::border()}.paint(painter, QRectF(rect()), Theme::appearanceOf(this));
}

}  // namespace Vorna
