#pragma once

// One scope of the recurring-event dialog: a card with a radio mark, the scope's icon, its title
// and a one- or two-line explanation, tinted while chosen. The icon swells while the card is held
// and bounces once when the card becomes the chosen one (not under reduced motion).

#include <functional>

#include "app/Sources/Components/PaintedButton.hpp"
#include "app/Sources/Components/RecurringDeletionOption.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/UI/Animated.hpp"

namespace Vorna {

class RecurringOptionRow final : public PaintedButton {
  Q_OBJECT
 public:
  struct Props {
    RecurringDeletionOption option = RecurringDeletionOption::thisEvent;
    LocalizedStringKey description;
    bool isSelected = false;
    std::function<void()> onTap;
  };
  static constexpr double pressedIconScale = 1.1;

  explicit RecurringOptionRow(Props props, QWidget* parent = nullptr);
  ~RecurringOptionRow() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Props& props() const { return props_; }

  double iconScale() const { return iconScale_.value(); }
  double iconScaleTarget() const;
  bool isPressed() const { return pressed_; }
  QColor iconTint() const;
  QString titleText() const;
  QString descriptionText() const;

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  double textWidthFor(double width) const;
  double descriptionHeight(double width) const;
  void updateAccessibility();

  Props props_;
  bool pressed_ = false;
  double scaleTarget_ = 1.0;
  Platform::UI::Animated<double> iconScale_{this, 1.0};
  Platform::UI::Animated<double> dot_{this, 0.0};
  Platform::AnyTaskHandle settle_;
};

}  // namespace Vorna
