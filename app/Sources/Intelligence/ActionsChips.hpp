#pragma once

// The suggested follow-ups under an answer: one chip per suggestion, in a row that scrolls
// sideways and never wraps. A tap hands the chip's prompt on; the chip shows its label.

#include <functional>
#include <string>
#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Intelligence/ParsedMessageContent.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Platform::UI {
class ScrollView;
}

namespace Vorna {

class ActionChip;

class ActionsChips final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::vector<ParsedMessageContent::Action> actions;
    std::function<void(const std::string&)> onTap;
  };
  static constexpr double spacing = ZelCore::SpacingManager::defaultSpacing;

  explicit ActionsChips(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  // The chips in order.
  const std::vector<ActionChip*>& chips() const { return chips_; }
  Platform::UI::ScrollView& scrollView() const { return *scroll_; }
  QSize sizeHint() const override;

 protected:
  void textScaleChanged() override;

 private:
  void rebuild();
  void fitHeight();
  Props props_;
  Platform::UI::ScrollView* scroll_ = nullptr;
  std::vector<ActionChip*> chips_;
};

}  // namespace Vorna
