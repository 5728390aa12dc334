#pragma once

// The button that opens a selector: an icon button which, when clicked, shows the caller's
// selector content in a floating panel beside it. The selector closes on a click outside the
// panel, on leaving the window, on Escape, or when its content calls the dismiss handler
// (selectorDismissHandler); `onDismiss` runs after each close.

#include <functional>
#include <memory>

#include "app/Sources/Components/ZelIconButton.hpp"
#include "platform/UI/Transaction.hpp"

namespace Vorna {

// The closure through which content shown in a selector panel closes it; it returns at once and
// the panel closes on the next turn. Outside a selector panel it does nothing.
std::function<void()> selectorDismissHandler(QWidget& content);
// Tells the selector panel holding `content` that the content's size changed: the panel refits on
// the next turn, its top-left corner kept. Outside a selector panel it does nothing.
void selectorContentChanged(QWidget& content);

class ZelSelectorButton final : public QWidget {
  Q_OBJECT
 public:
  struct Props {
    ZelIconButton::Props button;  // its action, selection and vertical padding are the selector's
    std::function<std::unique_ptr<QWidget>()> selectorContent;
    std::function<void()> onDismiss;
  };
  explicit ZelSelectorButton(Props props, QWidget* parent = nullptr);
  ~ZelSelectorButton() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  bool isSelected() const { return panel_.isOpen(); }
  QWidget* panelContent() const { return panel_.widget(); }
  ZelIconButton& button() const { return *button_; }
  QSize sizeHint() const override { return button_->sizeHint(); }
  // The side the panel opens on for the button's alignment.
  static Platform::UI::Placement placement(ControlAlignment alignment);

 private:
  void buttonTapped();
  void presentSelector();
  void dismissSelector();
  void closed();
  ZelIconButton::Props buttonProps() const;

  Props props_;
  ZelIconButton* button_;
  Platform::UI::PanelHandle panel_;
};

}  // namespace Vorna
