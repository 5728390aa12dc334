#pragma once

// The compact card under a proposal in the chat: the title of the task, event or section, then
// the values a creation would set, or the comparison of an update. It only shows.

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Intelligence/AIChangeProposal.hpp"
#include "app/Sources/Intelligence/ProposalReviewRows.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Platform::UI {
class Box;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class DiffRowStack;
class EventSideBySideDiff;
class SideBySideDiff;

class ProposalDiffInlineView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    AIChangeProposal proposal;
    ProposalReviewLookup lookup;
    double width = 360;  // the card's, padding included
  };
  static constexpr double padding = ZelCore::SpacingManager::medium;
  static constexpr double spacing = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double cornerRadius = ZelCore::Radius::card;

  // What the card holds for a proposal.
  enum class Body { nothing, creation, taskComparison, eventComparison };
  static Body bodyOf(const AIChangeProposal& proposal);
  // The title line: the record's title ("(Untitled event)" for an event without one).
  static std::string titleOf(const AIChangeProposal& proposal);

  explicit ProposalDiffInlineView(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  Body body() const { return bodyOf(props_.proposal); }
  DiffRowStack& creationRows() const { return *creation_; }
  SideBySideDiff& taskDiff() const { return *taskDiff_; }
  EventSideBySideDiff& eventDiff() const { return *eventDiff_; }

 protected:
  void textScaleChanged() override;

 private:
  void apply(const Platform::UI::Transaction& tx);

  Props props_;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::TextLeaf* title_ = nullptr;
  DiffRowStack* creation_ = nullptr;
  SideBySideDiff* taskDiff_ = nullptr;
  EventSideBySideDiff* eventDiff_ = nullptr;
};

}  // namespace Vorna
