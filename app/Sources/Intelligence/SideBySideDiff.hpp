#pragma once

// The comparison of a task as stored with the task as a change would leave it: one row for each
// field the change writes, named by the projects, sections and tags the lookup holds.

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Intelligence/ProposalReviewRows.hpp"

namespace Vorna {

class DiffRowStack;

class SideBySideDiff final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    ZelCore::TaskDo before;
    ZelCore::TaskDo after;
    ProposalReviewLookup lookup;
    double width = 320;
  };

  explicit SideBySideDiff(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  DiffRowStack& rows() const { return *rows_; }

 private:
  DiffRowStack* rows_ = nullptr;
};

}  // namespace Vorna
