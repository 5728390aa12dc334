/*
 * Paints the weekday names and describes them to assistive technology from the same labels and
 * column rectangles, so both agree. updateLabels replaces the names and asks for a repaint.
 */
#include "app/Sources/Planner/MacPlanner/MonthViewController/MonthWeekdayHeaderView.hpp"

#include <QPainter>

#include <algorithm>
#include <vector>

#include "app/Sources/DesignSystem/DesignNSColor.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Fonts.hpp"

namespace Vorna {

MonthWeekdayHeaderView::MonthWeekdayHeaderView(QWidget* parent) : QWidget(parent) {
  // Qt does not erase the background for this widget, so paintEvent has to fill the whole
  // rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  Platform::UI::Accessibility::setElementProvider(*this, [this] {
    std::vector<Platform::UI::PaintedElement> out;
    for (std::size_t c = 0; c < labels_.size(); ++c) {
      out.push_back({.label = labels_[c], .role = QAccessible::StaticText, .value = {}, .rect = columnRect(c), .actions = {}});
    }
    return out;
  });
}

void MonthWeekdayHeaderView::updateLabels(const Platform::Calendar& calendar) {
  const std::vector<std::string> symbols = calendar.shortStandaloneWeekdaySymbols();
  if (symbols.size() != labels_.size()) return;
  // A first weekday of 1 shifts nothing; 2 shifts by one, so column 0 reads symbol 1 and column 6
  // wraps round to symbol 0.
  const auto shift = static_cast<std::size_t>(std::clamp(calendar.firstWeekday() - 1, 0, 6));
  for (std::size_t c = 0; c < labels_.size(); ++c) {
    QString text = QString::fromStdString(symbols[(c + shift) % symbols.size()]);
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    labels_[c] = text;
  }
  update();
}

QRectF MonthWeekdayHeaderView::columnRect(std::size_t column) const {
  // The class constant `height` hides the widget's own function, hence the qualified call. One
  // point is left for the divider, and a widget of no height gives 0.
  const double textHeight = std::max(static_cast<double>(QWidget::height()) - 1, 0.0);
  const double w = static_cast<double>(width()) / static_cast<double>(labels_.size());
  return {w * static_cast<double>(column), 0, w, textHeight};
}

void MonthWeekdayHeaderView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const ZelCore::Appearance appearance = Theme::appearanceOf(this);
  // The background goes first, as it would cover the divider and the names.
  p.fillRect(rect(), DesignNSColor::background(appearance));
  p.fillRect(QRectF(0, QWidget::height() - 1, width(), 1), DesignNSColor::border(appearance));
  p.setFont(Platform::UI::Fonts::make(fontSize, QFont::Medium));
  p.setPen(DesignNSColor::gray(appearance));
  for (std::size_t c = 0; c < labels_.size(); ++c) p.drawText(columnRect(c), Qt::AlignCenter, labels_[c]);
}

}  // namespace Vorna
