#pragma once

// A button of the alert dialog and the modal button row: body medium text with an optional key
// hint ("esc" on a small border-coloured plate, or the return symbol on a translucent white one),
// on a rounded surface in the style's fill, 0.8 opaque while held down.

#include <functional>
#include <string>

#include "app/Sources/Components/PaintedButton.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"

namespace Vorna {

enum class AlertActionStyle { standard, primary, destructive };  // standard: the neutral (Cancel) look

struct AlertAction {
  LocalizedStringKey title;
  AlertActionStyle style = AlertActionStyle::primary;
  std::function<void()> handler;
};

class AlertButton final : public PaintedButton {
  Q_OBJECT
 public:
  enum class KeyHint { none, escape, returnKey };
  struct Props {
    LocalizedStringKey title;
    AlertActionStyle style = AlertActionStyle::standard;
    KeyHint hint = KeyHint::none;
    std::function<void()> action;
  };
  explicit AlertButton(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  QSize sizeHint() const override;
  QColor labelColor() const;

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;

 private:
  QString title() const;
  double hintWidth() const;
  Props props_;
};

}  // namespace Vorna
