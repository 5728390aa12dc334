#pragma once

// A row of the editor's lists that acts as one button: the caller's content (made once), the
// boxes' rounded surface, the press effect and the hand cursor, Tab focus with the focus ring,
// and Return or Space. A disabled row takes no press.

#include <functional>
#include <memory>

#include <QString>

#include "app/Sources/Components/PaintedButton.hpp"

namespace Vorna {

class PressableRowView final : public PaintedButton {
  Q_OBJECT
 public:
  struct Props {
    QString accessibleName;
    bool enabled = true;
    std::function<void()> action;
  };
  // `content` fills the row inside its padding; its widgets take no input.
  PressableRowView(std::unique_ptr<QWidget> content, Props props, QWidget* parent = nullptr);
  void setProps(Props props);
  QSize sizeHint() const override;
  // Neither focused, hovered nor pressed, and no press effect running: what a row just made looks like.
  bool isAtRest() const;

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Props props_;
  QWidget* content_;
};

}  // namespace Vorna
