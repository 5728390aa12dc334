/*
 * Opens a floating panel from an icon button and keeps the button's look, the panel handle and a
 * shared open flag in step. A click runs through buttonTapped to presentSelector, which wraps the
 * caller's content in an OverlayChrome and hands it to the overlay host. Content reaches back by
 * walking up its parents to that chrome, whose callbacks lead to the panel handle. A close
 * reported with a reason other than owner goes through closed, which resets the state and then
 * tells the caller.
 */
#include "app/Sources/Components/ZelSelectorButton.hpp"

#include <QMetaObject>
#include <QPainter>
#include <QPointer>

#include "app/Sources/DesignSystem/DesignKeys.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/StackLayout.hpp"

namespace Vorna {

namespace {

// The panel's surface: the content at its ideal size, 8 points in, on the dark rounded card.
class OverlayChrome final : public QWidget {
 public:
  OverlayChrome(std::unique_ptr<QWidget> content, std::function<void()> dismiss, std::function<void()> refit)
      : dismiss_(std::move(dismiss)), refit_(std::move(refit)) {
    setObjectName("OverlayChrome");
    auto* layout = new Platform::UI::StackLayout(Platform::UI::StackLayout::Kind::vertical, {.spacing = 0}, this);
    // Parenting comes before the release below, so the content has an owner at every moment.
    content->setParent(this);
    layout->add(content.release(), {.padding = {8, 8, 8, 8}, .fixedSize = true});
  }
  void dismiss() const {
    if (dismiss_) dismiss_();
  }
  void refit() {
    if (auto* l = layout()) l->invalidate();
    updateGeometry();
    if (refit_) refit_();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    RoundedBackground{.backgroundColor = ZelCore::DesignColor::overlayBackground(),
                      .borderColor = ZelCore::DesignColor::border(),
                      .cornerRadius = ZelCore::Radius::card}
        .paint(painter, rect(), Theme::appearanceOf(this));
  }

 private:
  std::function<void()> dismiss_;
  std::function<void()> refit_;
};

void setSelectorOpen(bool open) { Platform::Shared<bool>(DesignKeys::isSelectorPanelOpen).set(open); }

}  // namespace

// The walk happens here, not when the closure runs, so call this once the content sits in its
// panel. While selectorContent is still building the content no chrome is found, and a closure
// returned then stays a no-op.
std::function<void()> selectorDismissHandler(QWidget& content) {
  for (QWidget* w = &content; w != nullptr; w = w->parentWidget()) {
    if (auto* chrome = dynamic_cast<OverlayChrome*>(w)) {
      QPointer<OverlayChrome> target(chrome);
      return [target] {
        if (!target) return;
        // Queued, so the content's own event handler finishes before the panel goes. The pointer
        // is tested again inside because the chrome may be destroyed in between.
        QMetaObject::invokeMethod(
            target.data(), [target] { if (target) target->dismiss(); }, Qt::QueuedConnection);
      };
    }
  }
  return [] {};
}

void selectorContentChanged(QWidget& content) {
  for (QWidget* w = &content; w != nullptr; w = w->parentWidget()) {
    if (auto* chrome = dynamic_cast<OverlayChrome*>(w)) {
      QPointer<OverlayChrome> target(chrome);
      QMetaObject::invokeMethod(
          target.data(), [target] { if (target) target->refit(); }, Qt::QueuedConnection);
      return;
    }
  }
}

Platform::UI::Placement ZelSelectorButton::placement(ControlAlignment alignment) {
  switch (alignment) {
    case ControlAlignment::leading: return Platform::UI::Placement::trailing;
    case ControlAlignment::trailing: return Platform::UI::Placement::leading;
    case ControlAlignment::top: return Platform::UI::Placement::bottom;
    default: return Platform::UI::Placement::top;
  }
}

ZelSelectorButton::ZelSelectorButton(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
  button_ = new ZelIconButton(buttonProps(), this);
  auto* layout = new Platform::UI::StackLayout(Platform::UI::StackLayout::Kind::overlay, {.spacing = 0}, this);
  layout->add(button_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

ZelSelectorButton::~ZelSelectorButton() {
  // Leaving the screen while open: hide the panel and clear the flag, without onDismiss.
  if (panel_.isOpen()) {
    setSelectorOpen(false);
    // The member is emptied before the panel is dismissed, so anything that runs during the
    // dismissal already finds this button closed.
    auto panel = panel_;
    panel_ = {};
    panel.dismiss();
  }
}

// An open panel keeps the content it was built with; a new selectorContent is first used at the
// next opening.
void ZelSelectorButton::setProps(Props props, const Platform::UI::Transaction&) {
  props_ = std::move(props);
  button_->setProps(buttonProps());
  if (panel_.isOpen()) panel_.contentChanged();
}

ZelIconButton::Props ZelSelectorButton::buttonProps() const {
  ZelIconButton::Props p = props_.button;
  p.isSelected = panel_.isOpen();
  p.isTipEnabled = true;
  // Replaces the caller's action, which stays in props_ and is run by buttonTapped. The raw
  // pointer holds because the button is a child and dies with this widget.
  p.action = [self = const_cast<ZelSelectorButton*>(this)] { self->buttonTapped(); };
  return p;
}

void ZelSelectorButton::buttonTapped() {
  presentSelector();
  // Copied first, since the action may call setProps and replace the stored function while it
  // runs.
  if (auto action = props_.button.action) action();
}

void ZelSelectorButton::presentSelector() {
  setSelectorOpen(true);
  if (panel_.isOpen()) {
    button_->setProps(buttonProps());
    return;
  }
  auto content = props_.selectorContent ? props_.selectorContent() : std::make_unique<QWidget>();
  QPointer<ZelSelectorButton> self(this);
  auto chrome = std::make_unique<OverlayChrome>(
      std::move(content),
      [self] {
        if (self) self->panel_.dismiss(Platform::UI::DismissReason::content);
      },
      [self] {
        if (self) self->panel_.contentChanged();
      });
  chrome->resize(chrome->sizeHint());
  panel_ = Platform::UI::OverlayHost::of(*this).present(
      std::move(chrome), {.anchor = {.control = button_, .side = placement(props_.button.alignment), .gap = ZelCore::SpacingManager::defaultSpacing},
                          .takesFocus = true,
                          .onDismiss = [self](Platform::UI::DismissReason reason) {
                            if (self && reason != Platform::UI::DismissReason::owner) self->closed();
                          }});
  button_->setProps(buttonProps());
}

void ZelSelectorButton::closed() {
  // State is reset before the callback, so onDismiss already sees isSelected() as false.
  dismissSelector();
  if (auto onDismiss = props_.onDismiss) onDismiss();
}

void ZelSelectorButton::dismissSelector() {
  setSelectorOpen(false);
  // Cleared before buttonProps runs, which derives isSelected from this handle.
  panel_ = {};
  button_->setProps(buttonProps());
}

}  // namespace Vorna
