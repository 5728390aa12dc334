#pragma once

// One labelled comparison: the caption in a 64-point column, then the old value (grey, only when
// it differs) above the new one. Values wrap in full within the width given; an empty value shows
// "–". Its accessible name reads "<label>: <before> to <after>".

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Intelligence/ProposalReviewRows.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Platform::UI {
class Box;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class DiffRow final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    ProposalDiffRow row;
    double width = 320;  // the row's whole width
  };
  static constexpr double captionWidth = 64;  // at text scale 1, growing with it
  static constexpr double columnSpacing = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double lineSpacing = 4;

  explicit DiffRow(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Props& props() const { return props_; }
  bool showsBefore() const { return ProposalReviewRows::showsBefore(props_.row); }

 protected:
  void textScaleChanged() override;

 private:
  void apply(const Platform::UI::Transaction& tx);

  Props props_;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::TextLeaf* caption_ = nullptr;
  Platform::UI::TextLeaf* before_ = nullptr;
  Platform::UI::TextLeaf* after_ = nullptr;
};

}  // namespace Vorna
