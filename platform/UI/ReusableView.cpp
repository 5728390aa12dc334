#include "platform/UI/ReusableView.hpp"

#include <QGraphicsOpacityEffect>

#include <algorithm>
#include <cmath>

namespace Platform::UI {

ReusableView::ReusableView(QWidget* parent) : QWidget(parent), frame_(this, QRectF()), alpha_(this, 1.0) {
  frame_.onFrame = [this](const QRectF& r) { setGeometry(r.toAlignedRect()); };
  alpha_.onFrame = [this](const double& a) { applyAlpha(a); };
  hide();
}

ReusableView::~ReusableView() = default;

void ReusableView::setAlpha(double a, const Transaction& tx) { alpha_.set(std::clamp(a, 0.0, 1.0), tx); }

void ReusableView::place(const QRectF& frame, const Transaction& tx) {
  // Geometry snaps to whole points so that text stays crisp; the animated value keeps fractions.
  frame_.set(frame, tx);
  if (!frame_.isAnimating()) setGeometry(frame.toAlignedRect());
}

void ReusableView::setInUse(bool on) {
  inUse_ = on;
  applyAlpha(alpha_.value());
}

void ReusableView::applyAlpha(double a) {
  // Qt widgets have no alpha of their own: a partial one goes through an opacity effect, which
  // renders the view offscreen, so it is removed again once the view is opaque.
  if (a >= 1 - 1e-6) {
    if (effect_ != nullptr) {
      setGraphicsEffect(nullptr);  // deletes the effect
      effect_ = nullptr;
    }
  } else if (a > 1e-6) {
    if (effect_ == nullptr) {
      effect_ = new QGraphicsOpacityEffect(this);  // owned by the view
      setGraphicsEffect(effect_);
    }
    effect_->setOpacity(a);
  }
  setVisible(inUse_ && a > 1e-6);
}

}  // namespace Platform::UI
