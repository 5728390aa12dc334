#pragma once

// A painted item of a Box: text, a symbol or a shape laid out by the Box's stacks like a control,
// but drawn by the Box itself in tree order, so a row of nested stacks and leaves is one widget.
// A leaf's frame glides under the transaction that moved it; its look is changed through its own
// setters (in a render), which repaint and re-lay out as needed.

#include <QAccessible>
#include <QLayout>
#include <QLayoutItem>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "platform/UI/Animated.hpp"

namespace Platform::UI {

// Paints into a frame (backgrounds, overlays, shapes).
using Painter = std::function<void(QPainter&, const QRectF&)>;

class Leaf : public QLayoutItem {
 public:
  Leaf();
  ~Leaf() override;
  Leaf(const Leaf&) = delete;
  Leaf& operator=(const Leaf&) = delete;

  // QLayoutItem
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  QSize maximumSize() const override;
  Qt::Orientations expandingDirections() const override { return flexible(); }
  void setGeometry(const QRect& rect) override;
  QRect geometry() const override { return geometry_; }
  bool isEmpty() const override { return false; }

  // The frame to paint now (it glides), in the Box's coordinates.
  QRectF frame() const;
  // Paints the leaf into `frame`.
  virtual void paint(QPainter& painter, const QRectF& frame) const = 0;

  // What assistive technology reads for the leaf without an explicit label (texts read their text).
  virtual QString accessibleText() const { return {}; }
  virtual QAccessible::Role accessibleRole() const { return QAccessible::Graphic; }

  // Set by the Box that holds the leaf.
  void attach(QWidget& host, QLayout& layout);
  QWidget* host() const { return host_; }

 protected:
  virtual QSizeF ideal() const = 0;
  virtual QSizeF minimum() const { return ideal(); }
  virtual Qt::Orientations flexible() const { return {}; }
  // Repaints; a change of the ideal size re-lays the Box out as well.
  void changed(bool resized);

 private:
  QPointer<QWidget> host_;
  QPointer<QLayout> layout_;
  QRect geometry_;
  std::unique_ptr<Animated<QRectF>> frame_;
};

}  // namespace Platform::UI
