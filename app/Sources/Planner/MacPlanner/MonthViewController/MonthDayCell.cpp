/*
 * Turns one day's model into rows, label texts and accessible descriptions, and paints them from a
 * kept image. Configuring a cell stores the model and runs apply(), which picks the lines that
 * fit, settles the footer, formats times, has layoutParts() place everything and marks the image
 * stale; the next paint renders it again. The shown lines, their time texts and their frames are
 * matched by index, and painting, hit testing and accessibility read them that way, so they must
 * change together. A new size runs apply() again, because the height decides which lines are
 * shown.
 */
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDayCell.hpp"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QAccessible>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDayCellFonts.hpp"
#include "platform/Base/StringFormat.hpp"
#include "platform/UI/Accessibility.hpp"

namespace Vorna {

namespace M = MonthDayCellMetrics;

namespace {

// The layout measures with the GUI thread's fonts; renders may run elsewhere, with copies.
const QFontMetricsF& dayMetrics() {
  static const QFontMetricsF metrics(MonthDayCellFonts::shared().day);
  return metrics;
}
const QFontMetricsF& todayMetrics() {
  static const QFontMetricsF metrics(MonthDayCellFonts::shared().today);
  return metrics;
}

// The fonts never change, so a text's advance is the one measured last for the same text.
template <class Advance>
double advanceOf(const QFontMetricsF& metrics, const QString& text, Advance& kept) {
  // Only the text is compared, so each font needs a `kept` of its own. The `measured` flag tells a
  // fresh entry, whose text is empty, from an empty text that was really measured.
  if (!kept.measured || kept.text != text) kept = {text, metrics.horizontalAdvance(text), true};
  return kept.width;
}

// "3 items, 1 hidden"; "1 item, 0 hidden".
QString itemsValue(std::int64_t items, std::int64_t hidden) {
  return QString("%1 %2, %3 hidden").arg(items).arg(items == 1 ? "item" : "items").arg(hidden);
}

bool isDeclined(const MonthCellEventViewModel& line) {
  return line.selfResponseStatus == ZelCore::ResponseStatus::declined;
}

}  // namespace

MonthDayCell::MonthDayCell(QWidget* parent) : ReusableView(parent) {
  // Without tracking, Qt sends move events only while a button is held, and the hand cursor would
  // not appear on hover.
  setMouseTracking(true);
  // The cell does not promise to cover its pixels, so Qt still paints what lies beneath it first.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  // Each shown row is an element of the day: the user's own events are buttons that select the
  // event, as a click does; tasks and other people's busy times are texts.
  Platform::UI::Accessibility::setElementProvider(*this, [this] {
    // Built from the cell's current state at each request, so a new configuration needs no new
    // provider.
    std::vector<Platform::UI::PaintedElement> rows;
    for (std::size_t i = 0; i < activeLines_.size() && i < rowFrames_.size(); ++i) {
      const MonthCellEventViewModel& line = activeLines_[i];
      QString label = QString::fromStdString(line.title);
      if (label.isEmpty()) continue;  // a piece of a bar whose title another day writes
      if (!timeTexts_[i].isEmpty()) label = timeTexts_[i] + ' ' + label;
      if (isDeclined(line)) label += QStringLiteral(", declined");
      Platform::UI::PaintedElement row{.label = label, .role = QAccessible::StaticText, .value = {}, .rect = rowFrames_[i], .actions = {}};
      if (line.externalEventID) {
        row.role = QAccessible::Button;
        // The action holds its own copy of the line, as it can run after the row list is gone. The
        // day is read once, before the handlers, so both report the same one even if the first
        // reconfigures the cell.
        row.actions.push_back({Platform::UI::AccessibleAction{QAccessibleActionInterface::pressAction(), [this, line] {
                                 const Platform::Date day = activeDayStart_;
                                 if (onEventTap) onEventTap(day, line);
                                 if (onDayClick) onDayClick(day);
                               }}});
      }
      rows.push_back(std::move(row));
    }
    return rows;
  });
}

MonthDayCell::~MonthDayCell() = default;

// The last row needs no gap below it, so one gap is added before dividing by the pitch. A height
// of 100 leaves 61 points: (61 + 4) / 22 gives 2 rows; at 101 it is 66 / 22, exactly 3. A cell no
// taller than its chrome has none.
int MonthDayCell::rowCapacity(double height) {
  const double available = height - M::chrome;
  if (!(available > 0)) return 0;
  return std::max(static_cast<int>(std::floor((available + M::rowGap) / M::rowPitch)), 0);
}

void MonthDayCell::configure(const MonthCellViewModel& model, const Platform::Locale& locale,
                             const Platform::TimeZone& timeZone) {
  // Taken before the block below overwrites the stored identifiers; the early return further down
  // needs to know that they changed.
  const bool configuredChanged = formatterLocale_ != locale.identifier() || formatterZone_ != timeZone.identifier();
  if (formatterLocale_ != locale.identifier() || formatterZone_ != timeZone.identifier()) {
    formatterLocale_ = locale.identifier();
    formatterZone_ = timeZone.identifier();
    timeFormatter_.setLocale(locale);
    timeFormatter_.setTimeZone(timeZone);
    timeFormatter_.setLocalizedDateFormatFromTemplate("HH:mm");
    dayNameFormatter_ = Platform::DateFormatter("EEEE, d MMMM y", locale, timeZone);
    // The kept texts were written by the old locale or zone, and their keys are dates alone, so
    // they would otherwise be taken as current.
    formattedTimes_.clear();
    dayNameStart_.reset();
  }
  if (moreFormatLocale_ != locale.identifier()) {
    moreFormatLocale_ = locale.identifier();
    const auto text = LocalizedStringKey("MONTH_DAY_MORE_FORMAT").localizedText();
    // A missing translation can come back as nothing or as the key itself; both fall back to the
    // English format.
    moreFormat_ = text && *text != "MONTH_DAY_MORE_FORMAT" ? *text : "+%lld more";
  }
  // An equal model still has to go through when the locale or zone changed, since its times and
  // day name then read differently. Size plays no part here: resizeEvent() handles that.
  if (configured_ && model == model_ && !configuredChanged) return;
  model_ = model;
  configured_ = true;
  activeDayStart_ = model.dayStart;
  if (dayNameStart_ != model.dayStart) {
    dayName_ = QString::fromStdString(dayNameFormatter_.string(model.dayStart));
    dayNameStart_ = model.dayStart;
  }
  apply();
}

void MonthDayCell::apply() {
  const MonthCellViewModel& model = model_;
  if (model.isToday) {
    // Only the part after the last space goes into the pill: "Mar 1" gives the label "Mar" and the
    // pill "1", while "14" is all pill. A text ending in a space is not split.
    const QString text = QString::fromStdString(model.dayNumberText);
    const auto space = text.lastIndexOf(' ');
    if (space < 0 || space + 1 >= text.size()) {
      dayLabelText_.clear();
      todayText_ = text;
    } else {
      dayLabelText_ = text.left(space);
      todayText_ = text.mid(space + 1);
    }
  } else {
    dayLabelText_ = QString::fromStdString(model.dayNumberText);
    todayText_.clear();
  }

  // The cap matches the fixed number of slots in rowFrames_, however tall the cell is.
  const int capacity = std::min(rowCapacity(height()), M::maximumRows);
  activeLines_.clear();
  for (const auto& line : model.lines) {
    // The line's own row decides, not its place in the list, so free rows between lines stay free:
    // with a capacity of 2, lines on rows 0 and 2 show only the first.
    if (line.displayRow < capacity) activeLines_.push_back(line);
  }
  // Counts both the lines left out here and those the model reports as already dropped.
  std::int64_t hidden =
      static_cast<std::int64_t>(model.lines.size() - activeLines_.size()) + std::max<std::int64_t>(model.droppedLineCount, 0);
  const double available = std::max(height() - M::chrome, 0.0);
  // Room is measured under the lowest occupied row, so empty rows above it count as used. With no
  // rows left, the footer needs only its own height.
  auto footerFits = [&] {
    if (activeLines_.empty()) return available >= M::footerHeight;
    std::int64_t m = 0;
    for (const auto& line : activeLines_) m = std::max(m, line.displayRow);
    const auto rows = static_cast<double>(m);
    return available - (M::rowHeight * (rows + 1) + M::rowGap * rows) >= M::footerRoom;
  };
  showsOverflow_ = false;
  if (hidden >= 1) {
    // Hidden lines are always counted: when no room is left under the last row, that row gives
    // its place to the footer.
    while (true) {
      if (footerFits()) {
        showsOverflow_ = true;
        break;
      }
      // Each pass removes a line, so the loop ends. At height 101 with lines on rows 0 to 3, three
      // rows fill all 62 points; dropping the third leaves 22, enough for the footer, which then
      // counts 2. A cell too low even for the footer alone ends with neither.
      if (activeLines_.empty()) break;
      activeLines_.pop_back();
      ++hidden;
    }
  }
  overflowText_ = showsOverflow_
                      ? QString::fromStdString(Platform::stringWithFormat(moreFormat_, static_cast<std::int64_t>(hidden)))
                      : QString();
  timeTexts_.clear();
  std::vector<std::pair<Platform::Date, QString>> formatted;
  for (const auto& line : activeLines_) {
    if (line.isAllDay || !line.start) {
      // An empty entry keeps the time texts in step with the lines.
      timeTexts_.emplace_back();
      continue;
    }
    // Looks only among the previous layout's times. The new list then replaces the old one, so the
    // store never outgrows the shown rows.
    const auto kept = std::ranges::find(formattedTimes_, *line.start, &std::pair<Platform::Date, QString>::first);
    QString text = kept != formattedTimes_.end() ? kept->second : QString::fromStdString(timeFormatter_.string(*line.start));
    formatted.emplace_back(*line.start, text);
    timeTexts_.push_back(std::move(text));
  }
  formattedTimes_ = std::move(formatted);
  Platform::UI::Accessibility::set(
      *this, {.label = model.isToday ? dayName_ + ", today" : dayName_,
              .role = QAccessible::Cell,
              .value = itemsValue(static_cast<std::int64_t>(model.lines.size()) + model.droppedLineCount,
                                  showsOverflow_ ? hidden : 0),
              .selected = model.isSelected,
              .actions = {{QAccessibleActionInterface::pressAction(), [this] {
                             if (onDayClick) onDayClick(activeDayStart_);
                           }}}});
  // Has to follow the choice of lines, the label texts and the footer decision, all of which it
  // reads.
  layoutParts();
  // Lets resizeEvent() recognise a size that is already laid out.
  appliedSize_ = size();
  imageCurrent_ = false;
  update();
}

void MonthDayCell::layoutParts() {
  const double W = width();
  const double H = height();
  // Vertical positions are worked out from the bottom edge and turned into Qt's top-down ones as H
  // − y − height. At H = 100 the band's y is 72, so its top is 100 − 72 − 22 = 6.
  const double headerY = std::max(H - M::headerTop - M::headerHeight, 0.0);  // bottom-up, as measured
  const double headerTop = H - headerY - M::headerHeight;
  pillFrame_ = {};
  dayLabelFrame_ = {};
  if (todayText_.isEmpty()) {
    const QFontMetricsF& metrics = dayMetrics();
    // The width is the rounded-up advance plus padding, at least 32 points but never more than the
    // cell allows. An advance of 14.3 gives 21, raised to 32, and the frame is set against the
    // right inset.
    const double a = std::min(std::max(W - 2 * M::labelInset, 0.0),
                              std::max(std::ceil(advanceOf(metrics, dayLabelText_, dayLabelAdvance_)) + M::labelPadding, M::labelMinimumWidth));
    dayLabelFrame_ = {std::max(W - M::labelInset - a, M::labelInset), headerTop + M::labelTop, a, M::labelHeight};
  } else {
    const QFontMetricsF& metrics = todayMetrics();
    const double w = advanceOf(metrics, todayText_, todayAdvance_) + M::pillPadding;
    const double h = metrics.height();
    // The frame is square, so its side follows the larger of the text's width and height. The
    // width already carries one padding: a text 14 wide becomes 18, then 22 if the height is no
    // larger.
    const double d = std::max(std::ceil(std::max(w, h)) + M::pillPadding, M::pillMinimum);
    const double px = std::max(W - M::labelInset - d, 0.0);
    const double py = std::max(std::floor((M::headerHeight - d) / 2), 0.0);
    pillFrame_ = {px, headerTop + M::headerHeight - py - d, d, d};
    if (!dayLabelText_.isEmpty()) {
      const QFontMetricsF& labelMetrics = dayMetrics();
      // The space left of the pill has the last word, even over the minimum width, so a narrow
      // cell squeezes the prefix down to nothing.
      const double a = std::min(std::max(std::ceil(advanceOf(labelMetrics, dayLabelText_, dayLabelAdvance_)) + M::prefixPadding, M::prefixMinimumWidth),
                                std::max(px - M::prefixRoom, 0.0));
      dayLabelFrame_ = {std::max(px - M::prefixGap - a, M::labelInset), headerTop + M::labelTop, a, M::labelHeight};
    }
  }
  // At H = 100 this is 72 − 5 − 6 = 61, the same as the height less the chrome that rowCapacity()
  // and the footer test work with; the three must stay in agreement.
  const double containerHeight = std::max(headerY - M::containerGap - M::bottomMargin, 0.0);
  const double containerTop = H - M::bottomMargin - containerHeight;
  // Slots past the shown lines must be empty, or they would keep frames from an earlier layout.
  rowFrames_.fill({});
  std::int64_t lowest = -1;
  for (std::size_t i = 0; i < activeLines_.size() && i < rowFrames_.size(); ++i) {
    const auto& line = activeLines_[i];
    // Only a closed end of an all-day bar is inset. A connected end reaches the cell's edge so
    // that it meets the piece in the next cell; timed rows take the full width.
    const double left = line.isAllDay && !line.allDayConnectsLeft ? M::barEndInset : 0;
    const double right = line.isAllDay && !line.allDayConnectsRight ? M::barEndInset : 0;
    // With 61 points of rows starting at 33, row 1 gets y = 61 − 18 − 22 = 21 and a top of 33 + 61
    // − 21 − 18 = 55, one pitch below row 0.
    const double y = std::max(containerHeight - M::rowHeight - M::rowPitch * static_cast<double>(line.displayRow), 0.0);
    rowFrames_[i] = {left, containerTop + containerHeight - y - M::rowHeight, std::max(W - left - right, 0.0), M::rowHeight};
    lowest = std::max(lowest, line.displayRow);
  }
  footerFrame_ = {};
  if (showsOverflow_) {
    const double width = std::max(W - 2 * M::footerInset, 0.0);
    if (lowest < 0) {
      footerFrame_ = {M::footerInset, containerTop, width, M::footerHeight};
    } else {
      // Normally leaves 12 points under the lowest row. With less room the clamp sets the footer
      // on the container's bottom: if just 14 points remain, it starts 2 below the row, which is
      // why apply() asks for 14.
      const double y = std::max(containerHeight - M::rowHeight - M::rowPitch * static_cast<double>(lowest + 1) - 2, 0.0);
      footerFrame_ = {M::footerInset, containerTop + containerHeight - y - M::footerHeight, width, M::footerHeight};
    }
  }
}

QRectF MonthDayCell::rowFrame(std::size_t index) const { return index < rowFrames_.size() ? rowFrames_[index] : QRectF(); }

QString MonthDayCell::timeText(std::size_t index) const { return index < timeTexts_.size() ? timeTexts_[index] : QString(); }

// Clearing configured_ makes the next configure() lay out even an equal model, and until then
// presses and resizes do no work of the cell's own. Formatters, kept times and measured advances
// stay, as they depend on locale, zone or text and not on the day shown.
void MonthDayCell::prepareForReuse() {
  model_ = {};
  configured_ = false;
  activeDayStart_ = Platform::Date::distantPast();
  activeLines_.clear();
  timeTexts_.clear();
  rowFrames_.fill({});
  footerFrame_ = {};
  pillFrame_ = {};
  dayLabelFrame_ = {};
  dayLabelText_.clear();
  todayText_.clear();
  overflowText_.clear();
  showsOverflow_ = false;
  imageCurrent_ = false;
  unsetCursor();
  update();
}

void MonthDayCell::resizeEvent(QResizeEvent* event) {
  ReusableView::resizeEvent(event);
  // Offscreen renders resend the same size: only a new one lays the rows out again.
  if (configured_ && size() != appliedSize_) apply();
}

MonthDayCell::Look MonthDayCell::look() const {
  return {.appearance = Theme::appearanceOf(this), .devicePixelRatio = devicePixelRatioF(), .size = size()};
}

bool MonthDayCell::hasImage(const Look& look) const { return imageCurrent_ && imageLook_ == look; }

// Gathers what a render needs, so drawing does not have to read the widget. The titles are null
// once the grid has let go of them.
MonthDayCellPicture MonthDayCell::picture(const Look& look) const {
  return {.size = look.size,
          .appearance = look.appearance,
          .devicePixelRatio = look.devicePixelRatio,
          .palette = MonthDayCellPicture::Palette::of(look.appearance),
          .configured = configured_,
          .isWeekend = model_.isWeekend,
          .isInDisplayedMonth = model_.isInDisplayedMonth,
          .dayLabelText = dayLabelText_,
          .dayLabelFrame = dayLabelFrame_,
          .todayText = todayText_,
          .pillFrame = pillFrame_,
          .lines = activeLines_,
          .timeTexts = timeTexts_,
          .rowFrames = rowFrames_,
          .showsOverflow = showsOverflow_,
          .overflowText = overflowText_,
          .footerFrame = footerFrame_,
          .titles = shapedTitles_.lock()};
}

void MonthDayCell::renderImages() {
  // A pass that changed many days (a first load, a theme switch, a resize) leaves every cell on
  // screen without its image, and each would render in turn as Qt paints it: the first to paint
  // renders them all at once on the pool instead. Only cells the parent shows take part, which
  // are the ones this paint reaches.
  std::vector<MonthDayCell*> cells{this};
  // Cells, looks, pictures, images and texts all run in the same order, with this cell first;
  // results are handed back by index.
  std::vector<Look> looks{look()};
  if (const QWidget* parent = parentWidget()) {
    // In the parent's coordinates, as are the children's geometries it is compared with.
    const QRect shown = parent->visibleRegion().boundingRect();
    for (QObject* child : parent->children()) {
      auto* other = qobject_cast<MonthDayCell*>(child);
      if (other == nullptr || other == this || !other->isVisible() || !other->geometry().intersects(shown)) continue;
      Look otherLook = other->look();
      if (other->hasImage(otherLook)) continue;
      cells.push_back(other);
      looks.push_back(otherLook);
    }
  }
  std::vector<MonthDayCellPicture> pictures;
  pictures.reserve(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) pictures.push_back(cells[i]->picture(looks[i]));
  std::vector<QImage> images;
  images.reserve(cells.size());
  // Moved out rather than copied: a QImage shares its pixels, and painting on one that is still
  // held elsewhere would first duplicate them.
  for (MonthDayCell* c : cells) images.push_back(std::exchange(c->image_, QImage()));  // painted over where they fit
  std::vector<std::vector<MonthShapedText>> texts;
  texts.reserve(cells.size());
  for (MonthDayCell* c : cells) texts.push_back(std::exchange(c->shapedTexts_, {}));
  MonthDayCellPicture::renderAll(pictures, images, texts);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i]->image_ = std::move(images[i]);
    cells[i]->shapedTexts_ = std::move(texts[i]);
    // Records the look the picture was made with, not the one current now, so a later change is
    // noticed at the next paint.
    cells[i]->imageLook_ = looks[i];
    cells[i]->imageCurrent_ = true;
    ++cells[i]->renders_;
  }
}

void MonthDayCell::paintEvent(QPaintEvent*) {
  // Texts and rounded shapes cost far more than the finished pixels, and a scroll or a pass that
  // changed other days repaints this one: the cell is rendered once for its model, its size and
  // its look, and drawn as an image until one of them changes.
  if (!hasImage(look())) renderImages();
  QPainter p(this);
  p.drawImage(QPointF(0, 0), image_);
}

std::optional<std::size_t> MonthDayCell::rowAt(QPointF point) const {
  // Stops at the shorter of the two lists, so the index returned is valid for both.
  for (std::size_t i = 0; i < activeLines_.size() && i < rowFrames_.size(); ++i) {
    if (rowFrames_[i].contains(point)) return i;
  }
  return std::nullopt;
}

void MonthDayCell::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !configured_) {
    ReusableView::mousePressEvent(event);
    return;
  }
  event->accept();
  const auto row = rowAt(event->position());
  if (row) {
    // A copy, because the handler may configure the cell again and replace the list the line came
    // from.
    const MonthCellEventViewModel line = activeLines_[*row];
    // Tasks and other people's busy times are not selectable: the click stops here.
    if (!line.externalEventID) return;
    const Platform::Date day = activeDayStart_;
    if (onEventTap) onEventTap(day, line);
  }
  if (onDayClick) onDayClick(activeDayStart_);
}

void MonthDayCell::mouseMoveEvent(QMouseEvent* event) {
  // Uses the same test as a press, so the hand shows only over rows that can be selected.
  const auto row = rowAt(event->position());
  if (row && activeLines_[*row].externalEventID) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
  }
  ReusableView::mouseMoveEvent(event);
}

void MonthDayCell::leaveEvent(QEvent* event) {
  unsetCursor();
  ReusableView::leaveEvent(event);
}

}  // namespace Vorna
