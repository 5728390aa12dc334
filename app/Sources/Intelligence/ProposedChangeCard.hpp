#pragma once

// One pending proposal in the panel: the kind's symbol and a header naming the change, then the
// comparison of an update or the values of a creation (the panel decides for all of them at once).

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Intelligence/AIChangeProposal.hpp"
#include "app/Sources/Intelligence/ProposalReviewRows.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Platform::UI {
class Box;
class SymbolLeaf;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class DiffRowStack;

class ProposedChangeCard final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    AIChangeProposal proposal;
    ProposalReviewLookup lookup;
    double width = 336;
  };
  static constexpr double spacing = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double headerBottom = 2;

  // The rows under the header: a task pair's comparison, else an event pair's, else the creation's.
  static std::vector<ProposalDiffRow> rowsOf(const AIChangeProposal& proposal, const ProposalReviewLookup& lookup);

  explicit ProposedChangeCard(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  QString header() const;
  std::string symbolName() const;
  DiffRowStack& rows() const { return *rows_; }

 protected:
  void textScaleChanged() override;

 private:
  void apply(const Platform::UI::Transaction& tx);

  Props props_;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::SymbolLeaf* symbol_ = nullptr;
  Platform::UI::TextLeaf* header_ = nullptr;
  DiffRowStack* rows_ = nullptr;
};

}  // namespace Vorna
