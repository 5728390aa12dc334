#include "app/Sources/Components/ErrorMessageView.hpp"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/Fonts.hpp"
#include "platform/UI/Symbols.hpp"

namespace Vorna {

namespace {
constexpr double padding = 12;
QFont titleFont() { return Platform::UI::Fonts::make(13, QFont::DemiBold); }
QFont messageFont() { return Platform::UI::Fonts::make(13); }
}  // namespace

ErrorMessageView::ErrorMessageView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setAccessibleName(QString::fromStdString(props_.title));
  setAccessibleDescription(QString::fromStdString(props_.message));
}

void ErrorMessageView::setProps(Props props, const Platform::UI::Transaction&) {
  const bool resized = props.message != props_.message || props.title != props_.title;
  const bool restyled = resized || !(props.color == props_.color);
  props_ = std::move(props);
  setAccessibleName(QString::fromStdString(props_.title));
  setAccessibleDescription(QString::fromStdString(props_.message));
  if (resized) updateGeometry();
  if (restyled) update();
}

QSize ErrorMessageView::sizeHint() const { return {320, heightForWidth(320)}; }

int ErrorMessageView::heightForWidth(int width) const {
  const double inner = width - 2 * padding;
  const double message = QFontMetricsF(messageFont())
                             .boundingRect(QRectF(0, 0, std::max(1.0, inner), 10000), Qt::TextWordWrap,
                                           QString::fromStdString(props_.message))
                             .height();
  return static_cast<int>(std::ceil(lineHeight(titleFont()) + 8 + message + 2 * padding));
}

void ErrorMessageView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && props_.action) {
    auto action = props_.action;
    action();
  }
}

void ErrorMessageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  RoundedBackground{.borderColor = ZelCore::DesignColor::border(), .cornerRadius = 12}.paint(painter, rect(),
                                                                                             Theme::appearanceOf(this));
  const QRectF content = QRectF(rect()).adjusted(padding, padding, -padding, -padding);
  const double lh = lineHeight(titleFont());
  const QColor tint = color(props_.color);
  Platform::UI::Symbols::draw(painter, "exclamationmark.triangle.fill", QRectF(content.left(), content.top() + 1, lh - 2, lh - 2),
                              {.size = lh - 2, .color = tint});
  painter.setFont(titleFont());
  painter.setPen(tint);
  painter.drawText(QRectF(content.left() + lh + 2, content.top(), content.width() - lh, lh), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(props_.title));
  painter.setFont(messageFont());
  painter.setPen(color(ZelCore::DesignColor::neutral()));
  painter.drawText(QRectF(content.left(), content.top() + lh + 8, content.width(), content.height() - lh - 8),
                   Qt::TextWordWrap | Qt::AlignLeft, QString::fromStdString(props_.message));
}

}  // namespace Vorna
