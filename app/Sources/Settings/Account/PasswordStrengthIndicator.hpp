#pragma once

#include <array>
#include <memory>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Settings/Account/PasswordStrength.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Animated.hpp"

class QLabel;

namespace Platform::UI {
class Box;
}

namespace Vorna {

class ZelIcon;

// What the password form shows under the new password: a bar whose fill is the rating's share of
// its width in the rating's colour (a change of rating glides there), the verdict line, and, while
// the password is poor or medium, one row per check, green with a tick when met and red with a
// cross when not.
class PasswordStrengthIndicator final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    PasswordStrength strength;
  };
  static constexpr double barHeight = 4;
  static constexpr double spacing = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double criteriaSpacing = 4;

  // One row of the checks as it is shown.
  struct Criterion {
    QString text;
    std::string symbol;  // "checkmark.circle" or "xmark.circle"
    ZelCore::ThemedColor colour;
  };

  explicit PasswordStrengthIndicator(Props props, QWidget* parent = nullptr);
  ~PasswordStrengthIndicator() override;
  // A new rating moves the bar with `tx`'s animation.
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  static ZelCore::ThemedColor levelColour(PasswordStrength::Level level);
  // The fill's share of the bar as drawn now, and where it is heading.
  double presentedFill() const { return fill_->value(); }
  double targetFill() const { return fill_->target(); }
  QRectF barFrame() const;
  QLabel* verdict() const { return verdict_; }
  bool showsCriteria() const;
  std::array<Criterion, 3> criteria() const;
  // Where each criterion's text lies, in the indicator's coordinates.
  QRectF criterionTextFrame(std::size_t row) const;

 protected:
  void textScaleChanged() override;

 private:
  void apply(const Platform::UI::Transaction& tx);
  void paintBar(QPainter& painter, const QRectF& frame) const;

  Props props_;
  QLabel* verdict_ = nullptr;
  std::array<ZelIcon*, 3> symbols_{};
  std::array<QLabel*, 3> texts_{};
  Platform::UI::Box* box_ = nullptr;
  std::unique_ptr<Platform::UI::Animated<double>> fill_;
  std::unique_ptr<Platform::UI::Animated<QColor>> fillColour_;
};

}  // namespace Vorna
