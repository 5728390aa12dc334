#pragma once

// Fades a scroll view's content out towards both ends of an axis: a strip at each end blends from
// the surface colour into transparency, whatever the scroll position. The strips lie over the
// content like any drawn shape: they take the clicks that land on them (wheel events still
// scroll the view beneath).
//
//   UI::EdgeFade::attach(*scroll, {.axis = UI::Axis::horizontal, .thickness = 8, .color = background});

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <array>

#include "platform/UI/Geometry.hpp"

namespace Platform::UI {

class EdgeFade final : public QObject {
  Q_OBJECT
 public:
  struct Options {
    Axis axis = Axis::vertical;
    double thickness = 12;
    QColor color = Qt::white;
  };
  // Fades `target`'s ends (owned by it).
  static EdgeFade& attach(QWidget& target, Options options);

  void setColor(const QColor& color);
  // The two strips, leading (top) first (tests).
  std::array<QWidget*, 2> strips() const { return {strips_[0], strips_[1]}; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  EdgeFade(QWidget& target, Options options);
  void place();
  QPointer<QWidget> target_;
  Options options_;
  std::array<QPointer<QWidget>, 2> strips_;
};

}  // namespace Platform::UI
