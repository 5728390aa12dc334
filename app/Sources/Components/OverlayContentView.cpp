#include "app/Sources/Components/OverlayContentView.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/UI/Fonts.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
QFont titleFont() { return Platform::UI::Fonts::make(13, QFont::Medium); }
constexpr double columnWidth = 160;
}  // namespace

OverlayContentView::OverlayContentView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAccessibleName(title());
  setAccessibleDescription(description());
}

QString OverlayContentView::title() const { return QString::fromStdString(props_.title.localizedText().value_or("")); }
QString OverlayContentView::description() const {
  return props_.description ? QString::fromStdString(props_.description->localizedText().value_or("")) : QString();
}

QString OverlayContentView::shortcutLabel(const QKeySequence& shortcut) {
  if (shortcut.isEmpty()) return {};
  const QKeyCombination key = shortcut[0];
  return QStringLiteral("Ctrl+") + QKeySequence(key.key()).toString(QKeySequence::NativeText).toUpper();
}

double OverlayContentView::descriptionHeight() const {
  if (!props_.description) return 0;
  const QFontMetricsF m(font(TextStyle::caption));
  return m.boundingRect(QRectF(0, 0, columnWidth, 10000), Qt::TextWordWrap, description()).height();
}

QSize OverlayContentView::sizeHint() const {
  const double titleWidth = textWidth(titleFont(), title());
  double shortcutWidth = 0;
  if (props_.shortcut) shortcutWidth = 8 + textWidth(font(TextStyle::callout, FontWeight::medium), shortcutLabel(*props_.shortcut));
  const double width = std::max(columnWidth, titleWidth + shortcutWidth);  // a long title is never wrapped
  double height = lineHeight(titleFont());
  if (props_.description) height += 8 + descriptionHeight();
  return {static_cast<int>(std::ceil(width + 24)), static_cast<int>(std::ceil(height + 24))};
}

void OverlayContentView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  RoundedBackground{.backgroundColor = DC::overlayBackground(), .borderColor = DC::border(), .cornerRadius = 10}.paint(
      painter, rect(), Theme::appearanceOf(this));
  const QRectF content = QRectF(rect()).adjusted(12, 12, -12, -12);
  const double titleHeight = lineHeight(titleFont());
  painter.setFont(titleFont());
  painter.setPen(Theme::white());
  painter.drawText(QRectF(content.left(), content.top(), content.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   title());
  const QColor lightGray = color(DC::lightGray());
  if (props_.shortcut) {
    painter.setFont(font(TextStyle::callout, FontWeight::medium));
    painter.setPen(lightGray);
    painter.drawText(QRectF(content.left(), content.top(), content.width(), titleHeight),
                     Qt::AlignRight | Qt::AlignVCenter, shortcutLabel(*props_.shortcut));
  }
  if (props_.description) {
    painter.setFont(font(TextStyle::caption));
    painter.setPen(lightGray);
    painter.drawText(QRectF(content.left(), content.top() + titleHeight + 8, columnWidth, descriptionHeight()),
                     Qt::TextWordWrap, description());
  }
}

}  // namespace Vorna
