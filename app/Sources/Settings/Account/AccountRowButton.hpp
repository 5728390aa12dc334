#pragma once

#include <functional>
#include <string>

#include "app/Sources/Components/PaintedButton.hpp"
#include "core/Sources/DesignSystem/ThemedColor.hpp"

namespace Vorna {

// A full-width row of the profile page that acts when clicked, Space or Return: its text at the
// leading edge on the page's rounded, bordered background.
class AccountRowButton final : public PaintedButton {
  Q_OBJECT
 public:
  struct Props {
    std::string text;  // a key of the string catalogue
    ZelCore::ThemedColor textColor;
    std::function<void()> action;
  };
  static constexpr double verticalPadding = 14;

  explicit AccountRowButton(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  QString text() const;

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  Props props_;
};

}  // namespace Vorna
