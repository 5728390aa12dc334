#pragma once

// The base of a collection view's items and section headers. The view hands one out again after
// it has left the band around the visible rect, calling prepareForReuse first; subclasses reset
// what a previous item left (hosted content, a pressed look).

#include <QWidget>

#include <string>

#include "platform/UI/Animated.hpp"
#include "platform/UI/Transaction.hpp"

class QGraphicsOpacityEffect;

namespace Platform::UI {

class CollectionView;

class ReusableView : public QWidget {
  Q_OBJECT
 public:
  explicit ReusableView(QWidget* parent = nullptr);
  ~ReusableView() override;

  // Before the view is handed out again.
  virtual void prepareForReuse() {}

  // 0 hides the view while it keeps its place (a placeholder, a section being dragged).
  void setAlpha(double a, const Transaction& tx = Transaction::none());
  double alpha() const { return alpha_.target(); }
  double presentedAlpha() const { return alpha_.value(); }

  const std::string& reuseID() const { return reuseID_; }
  // The frame it glides to (content coordinates).
  QRectF targetFrame() const { return frame_.target(); }

 private:
  friend class CollectionView;
  void place(const QRectF& frame, const Transaction& tx);
  void setInUse(bool on);
  void applyAlpha(double a);

  std::string reuseID_;
  Animated<QRectF> frame_;
  Animated<double> alpha_;
  QGraphicsOpacityEffect* effect_ = nullptr;
  bool inUse_ = false;
};

}  // namespace Platform::UI
