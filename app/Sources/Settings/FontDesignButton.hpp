#pragma once

#include <functional>
#include <string>

#include "app/Sources/Components/PaintedButton.hpp"
#include "app/Sources/DesignSystem/FontManager.hpp"

namespace Vorna {

// One font design of the appearance page: its title drawn in that design, white on the accent
// when selected, on the plain card otherwise. Click, Space or Return press it.
class FontDesignButton final : public PaintedButton {
  Q_OBJECT
 public:
  static constexpr double verticalPadding = 14;
  struct Props {
    FontDesign design = FontDesign::rounded;
    std::string title;
    bool isSelected = false;
    std::function<void()> action;
  };
  explicit FontDesignButton(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Props& props() const { return props_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;

 private:
  QFont titleFont() const;
  Props props_;
};

}  // namespace Vorna
