#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthDayCell.hpp"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QAccessible>

#include <algorithm>
#include <cmath>

#include "app/Sources/DesignSystem/DesignNSColor.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Planner/MacPlanner/WeekViewStyle.hpp"
#include "core/Sources/DesignSystem/ColorManagerKey.hpp"
#include "platform/Base/StringFormat.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Fonts.hpp"

namespace Vorna {

namespace M = MonthDayCellMetrics;

namespace {

// The grid keeps its point sizes whatever the font factor (its row pitch is fixed), so its fonts
// and their metrics are made once: every cell render would otherwise resolve them again.
const QFont& dayFont() {
  static const QFont font = Platform::UI::Fonts::make(M::dayFontSize, QFont::DemiBold);
  return font;
}
const QFont& todayFont() {
  static const QFont font = Platform::UI::Fonts::make(M::todayFontSize, QFont::DemiBold);
  return font;
}
const QFont& rowFont() {
  static const QFont font = Platform::UI::Fonts::make(M::rowFontSize, QFont::Medium);
  return font;
}
const QFont& struckRowFont() {
  static const QFont font = [] {
    QFont f = rowFont();
    f.setStrikeOut(true);
    return f;
  }();
  return font;
}
const QFont& footerFont() {
  static const QFont font = Platform::UI::Fonts::make(M::footerFontSize, QFont::Medium);
  return font;
}
const QFontMetricsF& rowMetrics() {
  static const QFontMetricsF metrics(rowFont());
  return metrics;
}

QColor withOpacity(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(opacity));
  return color;
}

// The pill's red: the palette's red through its hex text, as every red of the program is made.
QColor pillColor() {
  return Theme::qColor(ZelCore::Color::fromPlatformHex(ZelCore::currentColorManager().red));
}

enum class Outline { none, ticked, dotted };

// "3 items, 1 hidden"; "1 item, 0 hidden".
QString itemsValue(std::int64_t items, std::int64_t hidden) {
  return QString("%1 %2, %3 hidden").arg(items).arg(items == 1 ? "item" : "items").arg(hidden);
}

bool answeredAway(const MonthCellEventViewModel& line) {
  return line.selfResponseStatus == ZelCore::ResponseStatus::declined ||
         line.selfResponseStatus == ZelCore::ResponseStatus::needsAction;
}

bool declined(const MonthCellEventViewModel& line) {
  return line.selfResponseStatus == ZelCore::ResponseStatus::declined;
}

QPainterPath roundedPath(const QRectF& r, double radius, bool roundLeft, bool roundRight) {
  QPainterPath path;
  const double left = roundLeft ? radius : 0;
  const double right = roundRight ? radius : 0;
  path.moveTo(r.left() + left, r.top());
  path.lineTo(r.right() - right, r.top());
  if (right > 0) path.arcTo(r.right() - 2 * right, r.top(), 2 * right, 2 * right, 90, -90);
  path.lineTo(r.right(), r.bottom() - right);
  if (right > 0) path.arcTo(r.right() - 2 * right, r.bottom() - 2 * right, 2 * right, 2 * right, 0, -90);
  path.lineTo(r.left() + left, r.bottom());
  if (left > 0) path.arcTo(r.left(), r.bottom() - 2 * left, 2 * left, 2 * left, 270, -90);
  path.lineTo(r.left(), r.top() + left);
  if (left > 0) path.arcTo(r.left(), r.top(), 2 * left, 2 * left, 180, -90);
  path.closeSubpath();
  return path;
}

void strokeOutline(QPainter& p, const QRectF& row, Outline outline, const QColor& color, bool selected, bool segment,
                   bool connectsLeft, bool connectsRight, double radius) {
  if (outline == Outline::none) return;
  const QRectF r = row.adjusted(0.5, 0.5, -0.5, -0.5);
  if (r.isEmpty()) return;
  QPen pen(withOpacity(color, selected ? 1.0 : M::outlineOpacity), 1);
  pen.setDashPattern(outline == Outline::ticked ? QVector<qreal>{4, 2} : QVector<qreal>{1, 2});
  pen.setCapStyle(segment && (!connectsLeft || !connectsRight) ? Qt::RoundCap : Qt::FlatCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  if (segment) {
    // Open where the bar runs on, so the pieces of neighbouring cells join into one outline.
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    if (!connectsLeft) p.drawLine(r.topLeft(), r.bottomLeft());
    if (!connectsRight) p.drawLine(r.topRight(), r.bottomRight());
  } else if (radius > 0) {
    p.drawRoundedRect(r, radius, radius);
  } else {
    p.drawRect(r);
  }
}

void drawRow(QPainter& p, const QRectF& row, const MonthCellEventViewModel& line, const QString& time,
             ZelCore::Appearance appearance) {
  const ZelCore::Color base = ZelCore::Color::fromPlatformHex(line.colorHex);
  const QColor c = Theme::qColor(base);
  const QColor shade = WeekViewStyle::textShade(base, appearance);
  const QColor gray = DesignNSColor::gray(appearance);
  const bool away = answeredAway(line);
  const bool strike = declined(line);
  const QFontMetricsF& metrics = rowMetrics();
  p.save();
  if (line.isAllDay) {
    const bool ticked = away;
    const double fill = line.isReferenceOverlay ? M::overlayBarOpacity
                        : line.isSelected       ? 1.0
                        : ticked                ? M::awaitingBarOpacity
                                                : M::barOpacity;
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(c, fill));
    p.drawPath(roundedPath(row, M::cornerRadius, !line.allDayConnectsLeft, !line.allDayConnectsRight));
    if (line.allDayShowsTitle && !line.title.empty()) {
      const QColor titleColor = line.isReferenceOverlay ? gray : line.isSelected ? Theme::white() : shade;
      p.setFont(strike ? struckRowFont() : rowFont());
      p.setPen(titleColor);
      const QRectF text(row.left() + M::plainTextX, row.top() + M::textInsetY,
                        std::max(row.width() - M::plainTextX - M::textTrailingInset, 0.0), row.height() - 2 * M::textInsetY);
      p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                 metrics.elidedText(QString::fromStdString(line.title), Qt::ElideRight, text.width()));
    }
    const Outline outline = ticked ? Outline::ticked : line.isReferenceOverlay ? Outline::dotted : Outline::none;
    strokeOutline(p, row, outline, c, line.isSelected, true, line.allDayConnectsLeft, line.allDayConnectsRight, 0);
  } else {
    if (away && !line.isSelected) p.setOpacity(M::answeredAwayOpacity);
    const double radius = line.isSelected ? M::cornerRadius : 0;
    if (line.isReferenceOverlay || line.isSelected) {
      p.setPen(Qt::NoPen);
      p.setBrush(line.isReferenceOverlay ? withOpacity(c, M::overlayTimedOpacity) : c);
      p.drawRoundedRect(row, radius, radius);
    }
    if (!line.isSelected) {
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      const QRectF stripe(row.left() + M::stripeX, row.top() + (row.height() - M::stripeHeight) / 2, M::stripeWidth,
                          M::stripeHeight);
      p.drawRoundedRect(stripe, M::stripeRadius, M::stripeRadius);
    }
    const QRectF text(row.left() + M::stripedTextX, row.top() + M::textInsetY,
                      std::max(row.width() - M::stripedTextX - M::textTrailingInset, 0.0), row.height() - 2 * M::textInsetY);
    double x = text.left();
    p.setFont(rowFont());
    if (!time.isEmpty()) {
      const QString timePart = time + "  ";
      p.setPen(gray);
      p.drawText(QRectF(x, text.top(), text.width(), text.height()), Qt::AlignLeft | Qt::AlignVCenter, timePart);
      x += metrics.horizontalAdvance(timePart);
    }
    const double room = std::max(text.right() - x, 0.0);
    p.setFont(strike ? struckRowFont() : rowFont());
    p.setPen(line.isReferenceOverlay ? gray : line.isSelected ? Theme::white() : shade);
    p.drawText(QRectF(x, text.top(), room, text.height()), Qt::AlignLeft | Qt::AlignVCenter,
               metrics.elidedText(QString::fromStdString(line.title), Qt::ElideRight, room));
    p.setOpacity(1);
    strokeOutline(p, row, line.isReferenceOverlay ? Outline::dotted : Outline::none, c, line.isSelected, false, false,
                  false, radius);
  }
  p.restore();
}

}  // namespace

MonthDayCell::MonthDayCell(QWidget* parent) : ReusableView(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  // Each shown row is an element of the day: the user's own events are buttons that select the
  // event, as a click does; tasks and other people's busy times are texts.
  Platform::UI::Accessibility::setElementProvider(*this, [this] {
    std::vector<Platform::UI::PaintedElement> rows;
    for (std::size_t i = 0; i < activeLines_.size() && i < rowFrames_.size(); ++i) {
      const MonthCellEventViewModel& line = activeLines_[i];
      QString label = QString::fromStdString(line.title);
      if (label.isEmpty()) continue;  // a piece of a bar whose title another day writes
      if (!timeTexts_[i].isEmpty()) label = timeTexts_[i] + ' ' + label;
      if (declined(line)) label += QStringLiteral(", declined");
      Platform::UI::PaintedElement row{.label = label, .role = QAccessible::StaticText, .value = {}, .rect = rowFrames_[i], .actions = {}};
      if (line.externalEventID) {
        row.role = QAccessible::Button;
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

int MonthDayCell::rowCapacity(double height) {
  const double available = height - M::chrome;
  if (!(available > 0)) return 0;
  return std::max(static_cast<int>(std::floor((available + M::rowGap) / M::rowPitch)), 0);
}

void MonthDayCell::configure(const MonthCellViewModel& model, const Platform::Locale& locale,
                             const Platform::TimeZone& timeZone) {
  const bool configuredChanged = formatterLocale_ != locale.identifier() || formatterZone_ != timeZone.identifier();
  if (formatterLocale_ != locale.identifier() || formatterZone_ != timeZone.identifier()) {
    formatterLocale_ = locale.identifier();
    formatterZone_ = timeZone.identifier();
    timeFormatter_.setLocale(locale);
    timeFormatter_.setTimeZone(timeZone);
    timeFormatter_.setLocalizedDateFormatFromTemplate("HH:mm");
    dayNameFormatter_ = Platform::DateFormatter("EEEE, d MMMM y", locale, timeZone);
  }
  if (moreFormatLocale_ != locale.identifier()) {
    moreFormatLocale_ = locale.identifier();
    const auto text = LocalizedStringKey("MONTH_DAY_MORE_FORMAT").localizedText();
    moreFormat_ = text && *text != "MONTH_DAY_MORE_FORMAT" ? *text : "+%lld more";
  }
  if (configured_ && model == model_ && !configuredChanged) return;
  model_ = model;
  configured_ = true;
  activeDayStart_ = model.dayStart;
  dayName_ = QString::fromStdString(dayNameFormatter_.string(model.dayStart)) + (model.isToday ? ", today" : "");
  apply();
}

void MonthDayCell::apply() {
  const MonthCellViewModel& model = model_;
  if (model.isToday) {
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

  const int capacity = std::min(rowCapacity(height()), M::maximumRows);
  activeLines_.clear();
  for (const auto& line : model.lines) {
    if (line.displayRow < capacity) activeLines_.push_back(line);
  }
  std::int64_t hidden =
      static_cast<std::int64_t>(model.lines.size() - activeLines_.size()) + std::max<std::int64_t>(model.droppedLineCount, 0);
  const double available = std::max(height() - M::chrome, 0.0);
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
      if (activeLines_.empty()) break;
      activeLines_.pop_back();
      ++hidden;
    }
  }
  overflowText_ = showsOverflow_
                      ? QString::fromStdString(Platform::stringWithFormat(moreFormat_, static_cast<std::int64_t>(hidden)))
                      : QString();
  timeTexts_.clear();
  for (const auto& line : activeLines_) {
    timeTexts_.push_back(!line.isAllDay && line.start ? QString::fromStdString(timeFormatter_.string(*line.start)) : QString());
  }
  Platform::UI::Accessibility::set(
      *this, {.label = dayName_,
              .role = QAccessible::Cell,
              .value = itemsValue(static_cast<std::int64_t>(model.lines.size()) + model.droppedLineCount,
                                  showsOverflow_ ? hidden : 0),
              .selected = model.isSelected,
              .actions = {{QAccessibleActionInterface::pressAction(), [this] {
                             if (onDayClick) onDayClick(activeDayStart_);
                           }}}});
  layoutParts();
  appliedSize_ = size();
  image_ = QImage();
  update();
}

void MonthDayCell::layoutParts() {
  const double W = width();
  const double H = height();
  const double headerY = std::max(H - M::headerTop - M::headerHeight, 0.0);  // bottom-up, as measured
  const double headerTop = H - headerY - M::headerHeight;
  pillFrame_ = {};
  dayLabelFrame_ = {};
  if (todayText_.isEmpty()) {
    const QFontMetricsF metrics(dayFont());
    const double a = std::min(std::max(W - 2 * M::labelInset, 0.0),
                              std::max(std::ceil(metrics.horizontalAdvance(dayLabelText_)) + M::labelPadding, M::labelMinimumWidth));
    dayLabelFrame_ = {std::max(W - M::labelInset - a, M::labelInset), headerTop + M::labelTop, a, M::labelHeight};
  } else {
    const QFontMetricsF metrics(todayFont());
    const double w = metrics.horizontalAdvance(todayText_) + M::pillPadding;
    const double h = metrics.height();
    const double d = std::max(std::ceil(std::max(w, h)) + M::pillPadding, M::pillMinimum);
    const double px = std::max(W - M::labelInset - d, 0.0);
    const double py = std::max(std::floor((M::headerHeight - d) / 2), 0.0);
    pillFrame_ = {px, headerTop + M::headerHeight - py - d, d, d};
    if (!dayLabelText_.isEmpty()) {
      const QFontMetricsF dayMetrics(dayFont());
      const double a = std::min(std::max(std::ceil(dayMetrics.horizontalAdvance(dayLabelText_)) + M::prefixPadding, M::prefixMinimumWidth),
                                std::max(px - M::prefixRoom, 0.0));
      dayLabelFrame_ = {std::max(px - M::prefixGap - a, M::labelInset), headerTop + M::labelTop, a, M::labelHeight};
    }
  }
  const double containerHeight = std::max(headerY - M::containerGap - M::bottomMargin, 0.0);
  const double containerTop = H - M::bottomMargin - containerHeight;
  rowFrames_.fill({});
  std::int64_t lowest = -1;
  for (std::size_t i = 0; i < activeLines_.size() && i < rowFrames_.size(); ++i) {
    const auto& line = activeLines_[i];
    const double left = line.isAllDay && !line.allDayConnectsLeft ? M::barEndInset : 0;
    const double right = line.isAllDay && !line.allDayConnectsRight ? M::barEndInset : 0;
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
      const double y = std::max(containerHeight - M::rowHeight - M::rowPitch * static_cast<double>(lowest + 1) - 2, 0.0);
      footerFrame_ = {M::footerInset, containerTop + containerHeight - y - M::footerHeight, width, M::footerHeight};
    }
  }
}

QRectF MonthDayCell::rowFrame(std::size_t index) const { return index < rowFrames_.size() ? rowFrames_[index] : QRectF(); }

QString MonthDayCell::timeText(std::size_t index) const { return index < timeTexts_.size() ? timeTexts_[index] : QString(); }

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
  image_ = QImage();
  unsetCursor();
  update();
}

void MonthDayCell::resizeEvent(QResizeEvent* event) {
  ReusableView::resizeEvent(event);
  // Offscreen renders resend the same size: only a new one lays the rows out again.
  if (configured_ && size() != appliedSize_) apply();
}

void MonthDayCell::paintEvent(QPaintEvent*) {
  // Texts and rounded shapes cost far more than the finished pixels, and a scroll or a pass that
  // changed other days repaints this one: the cell is rendered once for its model, its size and
  // its look, and drawn as an image until one of them changes.
  const ZelCore::Appearance appearance = Theme::appearanceOf(this);
  const double ratio = devicePixelRatioF();
  if (image_.isNull() || imageAppearance_ != appearance || image_.devicePixelRatio() != ratio ||
      imageSize_ != size()) {
    const QSize pixels(static_cast<int>(std::ceil(width() * ratio)), static_cast<int>(std::ceil(height() * ratio)));
    image_ = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(ratio);
    image_.fill(Qt::transparent);
    QPainter content(&image_);
    paintContent(content, appearance);
    imageAppearance_ = appearance;
    imageSize_ = size();
    ++renders_;
  }
  QPainter p(this);
  p.drawImage(QPointF(0, 0), image_);
}

void MonthDayCell::paintContent(QPainter& p, ZelCore::Appearance appearance) const {
  p.setRenderHint(QPainter::Antialiasing);
  const double W = width();
  const double H = height();
  const QColor background = DesignNSColor::secondaryBackground(appearance);
  const double opacity = model_.isWeekend           ? 1.0
                         : model_.isInDisplayedMonth ? M::displayedMonthBackgroundOpacity
                                                     : M::otherMonthBackgroundOpacity;
  p.fillRect(rect(), withOpacity(background, opacity));
  if (!configured_) return;

  p.setFont(dayFont());
  p.setPen(model_.isInDisplayedMonth ? DesignNSColor::label(appearance) : DesignNSColor::secondaryLabel(appearance));
  if (!dayLabelFrame_.isEmpty()) p.drawText(dayLabelFrame_, Qt::AlignRight | Qt::AlignVCenter, dayLabelText_);
  if (!pillFrame_.isEmpty()) {
    p.setPen(Qt::NoPen);
    p.setBrush(pillColor());
    p.drawEllipse(pillFrame_);
    p.setFont(todayFont());
    p.setPen(Theme::white());
    p.drawText(pillFrame_, Qt::AlignCenter, todayText_);
  }
  for (std::size_t i = 0; i < activeLines_.size() && i < rowFrames_.size(); ++i) {
    drawRow(p, rowFrames_[i], activeLines_[i], timeTexts_[i], appearance);
  }
  if (showsOverflow_) {
    p.setFont(footerFont());
    p.setPen(DesignNSColor::lightGray(appearance));
    p.drawText(footerFrame_, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(footerFont()).elidedText(overflowText_, Qt::ElideRight, footerFrame_.width()));
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor divider = DesignNSColor::border(appearance);
  p.fillRect(QRectF(W - M::dividerWidth, 0, M::dividerWidth, H), divider);
  p.fillRect(QRectF(0, H - M::dividerWidth, W, M::dividerWidth), divider);
}

std::optional<std::size_t> MonthDayCell::rowAt(QPointF point) const {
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
    const MonthCellEventViewModel line = activeLines_[*row];
    // Tasks and other people's busy times are not selectable: the click stops here.
    if (!line.externalEventID) return;
    const Platform::Date day = activeDayStart_;
    if (onEventTap) onEventTap(day, line);
  }
  if (onDayClick) onDayClick(activeDayStart_);
}

void MonthDayCell::mouseMoveEvent(QMouseEvent* event) {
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
