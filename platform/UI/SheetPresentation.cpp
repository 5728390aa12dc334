/*
 * Turns a wanted flag into an open or closed sheet. Both setPresented and the view's Show event
 * end in apply, which reads the flag and the handle and opens, closes or leaves things alone. When
 * apply cannot open yet, the flag stays set, so a later Show tries again.
 */
#include "platform/UI/SheetPresentation.hpp"

#include <QEvent>

namespace Platform::UI {

SheetPresentation::SheetPresentation(QWidget& view, std::function<std::unique_ptr<QWidget>()> make,
                                     SheetOptions options, std::function<void()> userDismissed)
    : QObject(&view),
      view_(&view),
      make_(std::move(make)),
      options_(std::move(options)),
      userDismissed_(std::move(userDismissed)) {
  view.installEventFilter(this);
}

SheetPresentation::~SheetPresentation() {
  handle_.dismiss(DismissReason::owner);
}

void SheetPresentation::setPresented(bool on) {
  wanted_ = on;
  apply();
}

void SheetPresentation::apply() {
  if (!wanted_) {
    handle_.dismiss(DismissReason::owner);
    return;
  }
  if (handle_.isOpen() || !view_ || !view_->isVisible() || !make_)
    return;  // shown when the view appears
  auto content = make_();
  if (!content)
    return;
  SheetOptions options = options_;
  QPointer<SheetPresentation> self(this);
  auto own = options_.onDismiss;
  options.onDismiss = [self, own](DismissReason reason) {
    if (own)
      own(reason);
    // The sheet's own callback has already run and may have destroyed this object. Owner
    // dismissals stop here, so setPresented(false) is not reported back as a user's.
    if (!self || reason == DismissReason::owner)
      return;
    // The user closed it: the source is told, and it is not brought back up meanwhile.
    self->wanted_ = false;
    if (self->userDismissed_) {
      // Run from a copy, since the callback may destroy this object and the member with it.
      auto callback = self->userDismissed_;
      callback();
    }
  };
  handle_ = OverlayHost::of(*view_).presentSheet(std::move(content), std::move(options));
}

bool SheetPresentation::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::Show && wanted_ && !handle_.isOpen())
    apply();
  return false;
}

}  // namespace Platform::UI
