#pragma once

// One day of the month grid, drawn from its MonthCellViewModel: the day number (on today's cell a
// red pill behind it, the month's name left of the pill on a first day), up to eight rows on a
// 22-point pitch (a timed line: colour stripe, time, title; or a piece of an all-day bar: tinted,
// open where the bar runs on into the next day), a footer counting the lines that do not fit,
// and dividers on its right and bottom edges. It paints everything itself; no row is a widget.
// It keeps what it painted as an image; when many cells lose theirs at once (a first load, a
// theme switch, a resize), the first of them to paint renders all the shown ones together on a
// pool, the GUI thread taking its share and waiting for the rest.
//
// A click on a row of the user's own event reports the line and then the day; a click on a task
// or overlay row does nothing; a click elsewhere reports the day.

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthCellViewModel.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDayCellMetrics.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDayCellPicture.hpp"
#include "core/Sources/DesignSystem/Appearance.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/UI/ReusableView.hpp"

namespace Vorna {

class MonthDayCell final : public Platform::UI::ReusableView {
  Q_OBJECT
 public:
  static constexpr std::string_view reuseIdentifier = "MonthDayCell";

  explicit MonthDayCell(QWidget* parent = nullptr);
  ~MonthDayCell() override;

  // How many rows fit in a cell of that height: n rows of 18 points with 4-point gaps need 22n − 4
  // points besides the 39 of header and margins.
  static int rowCapacity(double height);

  void configure(const MonthCellViewModel& model, const Platform::Locale& locale, const Platform::TimeZone& timeZone);
  // The titles the grid laid out ahead, which the cell's renders take instead of shaping them
  // while the grid keeps them.
  void setShapedTitles(const std::shared_ptr<const MonthShapedTitles>& titles) { shapedTitles_ = titles; }
  void prepareForReuse() override;

  std::function<void(Platform::Date day, const MonthCellEventViewModel& line)> onEventTap;
  std::function<void(Platform::Date day)> onDayClick;

  // What the cell shows, for its owner's tests.
  Platform::Date activeDayStart() const { return activeDayStart_; }
  const std::vector<MonthCellEventViewModel>& activeLines() const { return activeLines_; }
  QRectF rowFrame(std::size_t index) const;  // empty for unused rows
  bool showsOverflow() const { return showsOverflow_; }
  QString overflowText() const { return overflowText_; }
  QRectF footerFrame() const { return footerFrame_; }
  QString dayLabelText() const { return dayLabelText_; }  // empty on today's cell without a prefix
  QString todayText() const { return todayText_; }        // empty unless today
  QRectF pillFrame() const { return pillFrame_; }
  QRectF dayLabelFrame() const { return dayLabelFrame_; }
  QString timeText(std::size_t index) const;
  // How many times the cell rendered its image (tests, bench).
  int renders() const { return renders_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void apply();
  void layoutParts();
  // What the image depends on besides the model.
  struct Look {
    ZelCore::Appearance appearance = ZelCore::Appearance::light;
    double devicePixelRatio = 1;
    QSize size;
    bool operator==(const Look&) const = default;
  };
  Look look() const;
  bool hasImage(const Look& look) const;
  MonthDayCellPicture picture(const Look& look) const;
  // Renders this cell's image and those of the other cells its parent shows that have none.
  void renderImages();
  std::optional<std::size_t> rowAt(QPointF point) const;

  MonthCellViewModel model_;
  Platform::Date activeDayStart_ = Platform::Date::distantPast();
  std::vector<MonthCellEventViewModel> activeLines_;
  std::vector<QString> timeTexts_;
  // Formatting a time costs more than laying out the rest of the cell, and a cell mostly shows the
  // times it showed before: those of the last layout are taken again while the formatter stays.
  std::vector<std::pair<Platform::Date, QString>> formattedTimes_;
  std::optional<Platform::Date> dayNameStart_;  // the day `dayName_` was formatted for
  std::array<QRectF, MonthDayCellMetrics::maximumRows> rowFrames_{};
  QRectF footerFrame_;
  QRectF pillFrame_;
  QRectF dayLabelFrame_;
  QString dayName_;  // the accessible name: "Monday, 3 March 2025"; ", today" is added on today
  QString dayLabelText_;
  QString todayText_;
  // A label's advance in its font, kept while its text stays: an event's change re-lays the cell
  // but leaves the day's number as it was.
  struct Advance {
    QString text;
    double width = 0;
    bool measured = false;
  };
  Advance dayLabelAdvance_;
  Advance todayAdvance_;
  QString overflowText_;
  bool showsOverflow_ = false;
  bool configured_ = false;
  Platform::DateFormatter timeFormatter_;
  Platform::DateFormatter dayNameFormatter_;
  std::string formatterLocale_;
  std::string formatterZone_;
  std::string moreFormat_ = "+%lld more";
  std::string moreFormatLocale_;
  QImage image_;  // the rendered cell; its pixels are reused by the next render
  // Not owned: the grid frees the titles it replaced on the pool, not a cell on the frame.
  std::weak_ptr<const MonthShapedTitles> shapedTitles_;
  std::vector<MonthShapedText> shapedTexts_;  // the texts the image shows, shaped; lines that stay are not shaped again
  Look imageLook_;
  bool imageCurrent_ = false;  // false once the model or the layout changed
  QSize appliedSize_;  // the size the rows were laid out for
  int renders_ = 0;
};

}  // namespace Vorna
