#pragma once

#include <functional>
#include <string>

#include "app/Sources/Components/PaintedButton.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

// A card of the about page. The version card: "Version …" and the accent line that opens the
// release notes. The developer card: the team's picture in a circle, its name and role, and the
// three tilted badges; pressing it gives only the press feedback.
class AboutCardButton final : public PaintedButton {
  Q_OBJECT
 public:
  enum class Kind { version, developer };
  static constexpr double lineSpacing = ZelCore::SpacingManager::defaultSpacing, portraitSize = 40, portraitSpacing = ZelCore::SpacingManager::defaultPadding, nameSpacing = 4, badgeSize = 28;
  struct Props {
    Kind kind = Kind::version;
    std::string title;     // "Version 1.2" or the team's name
    std::string subtitle;  // "Open release notes..." or the role
    std::function<void()> action;
  };
  explicit AboutCardButton(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Props& props() const { return props_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void activated() override;
  void paintContent(QPainter& painter) override;

 private:
  Props props_;
};

}  // namespace Vorna
