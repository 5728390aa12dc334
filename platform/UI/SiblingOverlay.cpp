/*
 * Keeps one widget laid exactly over another: place hands the overlay to the sibling's parent, and
 * a follower, which the overlay owns, copies the geometry at each move or resize.
 */
#include "platform/UI/SiblingOverlay.hpp"

#include <QEvent>

#include <stdexcept>

namespace Platform::UI {

void SiblingOverlay::place(QWidget& sibling, std::unique_ptr<QWidget> overlay) {
  QWidget* parent = sibling.parentWidget();
  // Tested before release(), so the overlay is still freed on a throw.
  if (parent == nullptr) throw std::invalid_argument("an overlay's sibling has no parent to own it");
  QWidget& laid = *overlay;
  overlay.release()->setParent(parent);  // owned by the sibling's parent
  laid.setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* follower = new SiblingOverlay(sibling, laid);  // owned by the overlay
  sibling.installEventFilter(follower);
  follower->follow();
}

SiblingOverlay::SiblingOverlay(QWidget& sibling, QWidget& overlay)
    : QObject(&overlay), sibling_(&sibling), overlay_(overlay) {}

void SiblingOverlay::follow() {
  // Both have the same parent, so the coordinates carry over unchanged.
  overlay_.setGeometry(sibling_->geometry());
  overlay_.raise();
}

bool SiblingOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sibling_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) follow();
  return false;
}

}  // namespace Platform::UI
