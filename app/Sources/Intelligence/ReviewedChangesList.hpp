#pragma once

// The decisions made on proposals, oldest first: each row the kind's symbol and the outcome in
// green for accepted or red for rejected, with the change's title between them. Shows only.

#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Intelligence/AIChatFeature.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/KeyedList.hpp"

namespace Platform::UI {
class SymbolLeaf;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class ReviewedChangeRow;

class ReviewedChangesList final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::vector<AIChatFeature::ReviewedChange> changes;
    double width = 360;
  };
  static constexpr double spacing = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double inset = ZelCore::SpacingManager::medium;
  static constexpr double headerTop = 10;
  static constexpr double rowsBottom = 10;
  static constexpr double rowSpacing = 6;
  static constexpr double cornerRadius = ZelCore::Radius::card;

  explicit ReviewedChangesList(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  std::vector<ReviewedChangeRow*> rows() const;

 protected:
  void textScaleChanged() override;

 private:
  Props props_;
  Platform::UI::SymbolLeaf* seal_ = nullptr;
  Platform::UI::TextLeaf* title_ = nullptr;
  Platform::UI::KeyedList<AIChatFeature::ReviewedChange, ReviewedChangeRow>* rows_ = nullptr;
};

}  // namespace Vorna
