/*
 * Declares a widget that is driven entirely by its Props: a caller passes proposals, lookup, width
 * and callbacks at construction or through setProps, and the panel keeps them in props_. The child
 * pointers are set while the constructor builds the layout, and the accessors hand those children
 * out without giving up ownership.
 */
#pragma once

// The pending proposals as cards, with "Decline all" and "Accept all" below them, in reading
// order. The panel takes values and callbacks; the chat decides what the buttons do.

#include <functional>
#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Intelligence/AIChangeProposal.hpp"
#include "app/Sources/Intelligence/ProposalReviewRows.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/KeyedList.hpp"

namespace Platform::UI {
class TextLeaf;
}

namespace Vorna {

class ProposedChangeCard;
class ZelButton;

class ProposedChangesPanel final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::vector<AIChangeProposal> proposals;
    ProposalReviewLookup lookup;
    // The outer width, padding included; cards get what remains inside it.
    double width = 360;
    // Either callback may be left empty, and its button then does nothing.
    std::function<void()> onAcceptAll;
    std::function<void()> onDeclineAll;
  };
  static constexpr double padding = ZelCore::SpacingManager::medium;
  static constexpr double spacing = ZelCore::SpacingManager::medium;
  static constexpr double cardSpacing = ZelCore::SpacingManager::small;
  static constexpr double buttonSpacing = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double cornerRadius = ZelCore::Radius::card;

  explicit ProposedChangesPanel(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  std::vector<ProposedChangeCard*> cards() const;
  // The reference is valid as long as the button lives; the constructor sets the pointer.
  ZelButton& acceptAllButton() const { return *accept_; }
  ZelButton& declineAllButton() const { return *decline_; }

 protected:
  void textScaleChanged() override;

 private:
  // Read live by the button handlers and the card factory, so it must hold the new values before
  // the list is updated.
  Props props_;
  Platform::UI::TextLeaf* title_ = nullptr;
  Platform::UI::KeyedList<AIChangeProposal, ProposedChangeCard>* cards_ = nullptr;
  ZelButton* decline_ = nullptr;
  ZelButton* accept_ = nullptr;
};

}  // namespace Vorna
