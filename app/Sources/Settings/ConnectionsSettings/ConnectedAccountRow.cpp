/*
 * Lays out one connected account's row and later updates it in place. The constructor and
 * setProps() draw on the same helpers for the count, the button and its spoken name, so a changed
 * row reads like a new one. The row removes nothing itself: a press only calls the onRemove it was
 * given.
 */
#include "app/Sources/Settings/ConnectionsSettings/ConnectedAccountRow.hpp"

#include <QLabel>
#include <QPainter>

#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/DesignSystem/VornaAsset.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::TextStyle;

namespace {
constexpr double accountRowTextSpacing = 2;

ZelIconButton::Props accountRemoveProps(const ConnectedAccountRow::Props& props) {
  return {.buttonLayout = IconButtonLayout::iconOnly,
          .buttonStyle = IconButtonStyle::destructive,
          .icon = "xmark.circle.fill",
          .iconColor = DC::red(),
          .title = LocalizedStringKey("Remove %@", {props.email}),
          .action = props.onRemove};
}

// Assistive tools read this name, as the button shows only an icon. With no localized text it
// falls back to the address alone.
QString accountRemoveName(const std::string& email) {
  return QString::fromStdString(LocalizedStringKey("Remove %@", {email}).localizedText().value_or(email));
}
}  // namespace

// None and one have keys of their own, as their wording differs; 3 takes the plural key with the
// number put in. The count is widened to 64 bits to suit "%lld".
std::string ConnectedAccountRow::countText(int count) {
  if (count == 0) return LocalizedStringKey("No calendars").localizedText().value_or("");
  if (count == 1) return LocalizedStringKey("1 calendar").localizedText().value_or("");
  return LocalizedStringKey("%lld calendars", {std::int64_t{count}}).localizedText().value_or("");
}

ConnectedAccountRow::ConnectedAccountRow(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // The plain pointers are taken before the labels are moved into the layout, since setProps() and
  // textScaleChanged() need them later.
  auto email = std::make_unique<QLabel>(QString::fromStdString(props_.email));
  email_ = email.get();
  auto count = std::make_unique<QLabel>(QString::fromStdString(countText(props_.calendarCount)));
  count_ = count.get();
  UI::Box::make(
      this, hstack({.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::center},
                   shape([this](QPainter& p, const QRectF& r) { VornaImages("google-icon").draw(p, r, color(DC::customAccent())); },
                         QSizeF(iconSize, iconSize))
                       .frame(iconSize, iconSize)
                       .accessibility({.hidden = true}),
                   vstack({.spacing = accountRowTextSpacing, .alignment = UI::Alignment::leading},
                          control(std::move(email)).maxSize(UI::infinity), control(std::move(count)).maxSize(UI::infinity))
                       .maxSize(UI::infinity),
                   control(remove_, accountRemoveProps(props_))));
  // Lets the user select the address with the mouse to copy it.
  email_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  remove_->setAccessibleName(accountRemoveName(props_.email));
  tint(*email_, DC::neutral());
  tint(*count_, DC::gray());
  textScaleChanged();
}

// The new props are stored first because the lines after read from props_. The spoken name holds
// the address too, so it is set again along with the button.
void ConnectedAccountRow::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  email_->setText(QString::fromStdString(props_.email));
  count_->setText(QString::fromStdString(countText(props_.calendarCount)));
  remove_->setProps(accountRemoveProps(props_), tx);
  remove_->setAccessibleName(accountRemoveName(props_.email));
}

void ConnectedAccountRow::textScaleChanged() {
  email_->setFont(customFont(TextStyle::body));
  count_->setFont(customFont(TextStyle::footnote));
}

}  // namespace Vorna
