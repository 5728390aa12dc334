/*
 * Draws a one-line text button whose wording follows a flag, and hands a press on to the callback
 * kept beside it. The constructor and later updates both go through setProps, which stores the
 * pair, refreshes the accessible entry and asks for a repaint. Painting and the accessible label
 * both take their text from shownText, so the two agree.
 */
#include "app/Sources/Projects/AppKitProject/CompletedToggleRow.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Accessibility.hpp"

namespace Vorna {

namespace {
QFont rowFont() { return customFont(ZelCore::TextStyle::callout, ZelCore::FontWeight::medium); }
}  // namespace

CompletedToggleRow::CompletedToggleRow(Props props, QWidget* parent)
    : PaintedButton(ResizableButtonStyle::press(), parent), props_(std::move(props)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setProps(props_, Platform::UI::Transaction::none());
}

void CompletedToggleRow::setProps(Props props, const Platform::UI::Transaction&) {
  props_ = std::move(props);
  // Set again on each change because the label depends on isShowing. The press action reads props_
  // when it runs, so it calls the latest onTap.
  Platform::UI::Accessibility::set(*this, {.label = shownText(), .role = QAccessible::Button,
                                           .actions = {{QStringLiteral("Press"), [this] { activated(); }}}});
  update();
}

QString CompletedToggleRow::shownText() const {
  const char* key = props_.isShowing ? "Hide completed" : "Show completed";
  // The English wording doubles as the lookup key, so it is what shows when no translation is
  // found.
  return QString::fromStdString(LocalizedStringKey(key).localizedText().value_or(key));
}

void CompletedToggleRow::activated() {
  if (props_.onTap) props_.onTap();
}

void CompletedToggleRow::paintContent(QPainter& painter) {
  painter.setFont(rowFont());
  painter.setPen(color(ZelCore::DesignColor::gray()));
  const double pad = ZelCore::SpacingManager::defaultPadding;
  painter.drawText(QRectF(rect()).adjusted(pad, topPadding, -pad, -bottomPadding), Qt::AlignLeading | Qt::AlignVCenter,
                   shownText());
}

}  // namespace Vorna
