#pragma once

// The comparison of an event as it is with the event as a change would leave it, in five rows
// (Title, Location, Notes, Start, End), changed or not.

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Intelligence/ProposalReviewRows.hpp"

namespace Vorna {

class DiffRowStack;

class EventSideBySideDiff final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    ZelCore::Event before;
    ZelCore::Event after;
    double width = 320;
  };

  explicit EventSideBySideDiff(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  DiffRowStack& rows() const { return *rows_; }

 private:
  DiffRowStack* rows_ = nullptr;
};

}  // namespace Vorna
