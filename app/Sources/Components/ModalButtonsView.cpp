/*
 * Lays out a trailing row of two buttons and keeps their looks, closures and key shortcuts in step
 * with one set of props. Both buttons are built once as placeholders; apply() then fills, shows or
 * hides them, at construction and again after each setProps(). The shortcuts go through confirm()
 * and cancel(), which read the current props, so a key runs the closure set last.
 */
#include "app/Sources/Components/ModalButtonsView.hpp"

#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace UI = Platform::UI;

ModalButtonsView::ModalButtonsView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  box_ = UI::Box::make(this, hstack({.spacing = ZelCore::SpacingManager::defaultSpacing},
                                    spacer(),
                                    control(secondary_, AlertButton::Props{.style = AlertActionStyle::standard}).key("secondary"),
                                    control(primary_, AlertButton::Props{.hint = AlertButton::KeyHint::returnKey}).key("primary")));
  apply(UI::Transaction::none());
}

// Null means hidden, not destroyed: the widget stays in the row and can be shown again by later
// props.
AlertButton* ModalButtonsView::primaryButton() const { return hasPrimary() ? primary_ : nullptr; }
AlertButton* ModalButtonsView::secondaryButton() const { return hasSecondary() ? secondary_ : nullptr; }

void ModalButtonsView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

void ModalButtonsView::apply(const UI::Transaction& tx) {
  // The check also guards the dereference of the title. A hidden button keeps its former props.
  if (hasSecondary()) {
    // Compares the catalogue key, not the translated text, so the hint does not depend on the
    // language.
    const bool isCancel = props_.secondaryButtonTitle->key == "Cancel";
    secondary_->setProps({.title = *props_.secondaryButtonTitle,
                          .style = AlertActionStyle::standard,
                          .hint = isCancel ? AlertButton::KeyHint::escape : AlertButton::KeyHint::none,
                          .action = props_.secondaryButtonAction},
                         tx);
  }
  if (hasPrimary()) {
    primary_->setProps({.title = *props_.primaryButtonTitle,
                        .style = props_.isDestructive ? AlertActionStyle::destructive : AlertActionStyle::primary,
                        .hint = AlertButton::KeyHint::returnKey,
                        .action = props_.primaryButtonAction},
                       tx);
    primary_->setEnabled(!props_.isDisabled);
  }
  box_->item("secondary")->setShown(hasSecondary(), tx);
  box_->item("primary")->setShown(hasPrimary(), tx);
  // The keys answer only for a shown button; Return never confirms while the button is disabled.
  escape_.setEnabled(hasSecondary());
  return_.setEnabled(hasPrimary() && !props_.isDisabled);
  // Qt reports the keypad's Enter as a key of its own, so it needs the same condition as Return.
  enter_.setEnabled(hasPrimary() && !props_.isDisabled);
}

void ModalButtonsView::confirm() const {
  // Calling an empty std::function throws, hence the test before the call.
  if (hasPrimary() && !props_.isDisabled) props_.primaryButtonAction();
}

void ModalButtonsView::cancel() const {
  if (hasSecondary()) props_.secondaryButtonAction();
}

}  // namespace Vorna
