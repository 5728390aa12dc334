#pragma once

// The press, hover and disabled look that button styles configure: the widget's opacity and
// scale while pressed or disabled, and a cursor while hovered and enabled. It also turns a press
// and release inside the widget (or Space on a focused widget) into `clicked`.
//
//   UI::PressEffect press_{*this, {.pressedScale = 0.75, .animation = Animation::easeOut(0.2)}};
//   press_.clicked = [this] { ... };
//   // paintEvent: painter.setOpacity(press_.opacity()); press_.applyScale(painter, centre);

#include <QObject>
#include <QPainter>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "platform/Feature/Animation.hpp"
#include "platform/UI/Animated.hpp"
#include "platform/UI/CursorStack.hpp"

namespace Platform::UI {

struct PressStyle {
  double pressedOpacity = 1;
  double disabledOpacity = 1;
  double pressedScale = 1;
  std::optional<Platform::Animation> animation;
  std::optional<Qt::CursorShape> cursor;  // while hovered and enabled
};

class PressEffect final : public QObject {
  Q_OBJECT
 public:
  PressEffect(QWidget& widget, PressStyle style);

  std::function<void()> clicked;

  bool pressed() const { return pressed_; }
  bool hovered() const { return hovered_; }
  double opacity() const { return opacity_.value(); }
  double scale() const { return scale_.value(); }
  // Scales the painter about `centre` by the presented scale.
  void applyScale(QPainter& painter, QPointF centre) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void restyle();
  QPointer<QWidget> widget_;
  PressStyle style_;
  Animated<double> opacity_;
  Animated<double> scale_;
  CursorToken cursor_;
  bool pressed_ = false;
  bool hovered_ = false;
};

}  // namespace Platform::UI
