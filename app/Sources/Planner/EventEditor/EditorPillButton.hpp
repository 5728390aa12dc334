#pragma once

// The editor's small filled button ("Join"): a short text in white on the accent colour, rounded,
// with the press effect of the design system. Tab reaches it; Return or Space presses it.

#include <functional>

#include "app/Sources/Components/PaintedButton.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "core/Sources/DesignSystem/TextStyle.hpp"

namespace Vorna {

class EditorPillButton final : public PaintedButton {
  Q_OBJECT
 public:
  struct Props {
    LocalizedStringKey title;
    ZelCore::TextStyle textStyle = ZelCore::TextStyle::callout;
    double horizontalPadding = 12;
    double verticalPadding = 4;
    std::function<void()> action;
  };
  explicit EditorPillButton(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  QSize sizeHint() const override;
  QString text() const;

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QFont labelFont() const;
  Props props_;
};

}  // namespace Vorna
