#pragma once

// A rounded block reporting a failure: a warning triangle and the title in the caller's colour,
// the message below, and an optional action run by a click anywhere on it.

#include <functional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"

namespace Vorna {

class ErrorMessageView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    ZelCore::ThemedColor color;
    std::string message;
    std::string title;
    std::function<void()> action;
  };
  explicit ErrorMessageView(Props props, QWidget* parent = nullptr);
  // Relays out only when a text changed, repaints only when the look did.
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Props props_;
};

}  // namespace Vorna
