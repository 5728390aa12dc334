#pragma once

// A rounded block reporting a failure: a warning triangle and the title in the caller's colour,
// the message below (wrapped within the block's width), and an optional action run by a click
// anywhere on it.

#include <functional>
#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"

namespace Platform::UI {
class Box;
class SymbolLeaf;
class TextLeaf;
}  // namespace Platform::UI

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
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void apply(const Platform::UI::Transaction& tx);

  Props props_;
  Platform::UI::SymbolLeaf* icon_ = nullptr;
  Platform::UI::TextLeaf* title_ = nullptr;
  Platform::UI::TextLeaf* message_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
};

}  // namespace Vorna
