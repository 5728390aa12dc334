#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/Sources/Components/PaintedButton.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/DesignSystem/ThemedColor.hpp"
#include "platform/UI/Transaction.hpp"

namespace Vorna {

// The connect card of the connections page: a rounded card holding an image asset or symbol tinted
// in the accent (or the given colour) and a title, pressed as a whole (a click, Space or Return). The card keeps room at its
// trailing end for the progress indicator the page lays over it.
class ConnectionCardButton final : public PaintedButton {
  Q_OBJECT
 public:
  struct Props {
    std::string image;  // an image asset ("google-icon") or a symbol ("calendar")
    std::optional<ZelCore::ThemedColor> imageColor;  // the accent when not given
    std::string title;  // shown as it is
    bool disabled = false;
    std::function<void()> action;
  };
  static constexpr double iconSize = 16;
  static constexpr double iconSpacing = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double verticalPadding = 14;

  explicit ConnectionCardButton(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Props& props() const { return props_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  Props props_;
};

}  // namespace Vorna
