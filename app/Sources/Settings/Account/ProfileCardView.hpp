#pragma once

#include "app/Sources/Data/Models/UserInfo.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Vorna {

// The settings sidebar's card of the user: the display name (or "Vorna User" while it is empty)
// and, for a beta tester, the badge, tilted. Follows the shared "userInfo".
class ProfileCardView final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double horizontalPadding = ZelCore::SpacingManager::large;
  static constexpr double cornerRadius = 24;
  static constexpr double badgeSize = 36;
  static constexpr double badgeTopPadding = ZelCore::SpacingManager::medium;
  static constexpr double badgeTilt = -10;

  explicit ProfileCardView(QWidget* parent = nullptr);
  ~ProfileCardView() override;
  QSize sizeHint() const override;

  QString nameText() const;
  bool showsPlaceholderName() const;
  bool showsBadge() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void textScaleChanged() override;

 private:
  void apply(const UserInfo& info);

  Platform::Shared<UserInfo> userInfo_;
  QString name_;
  bool badge_ = false;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
