/*
 * Feeds a keyed list with comparison rows and keeps them all at one width. The list makes a row
 * through makeRow or updates an existing one through the function given to apply(), and both read
 * the width from props_.
 */
#include "app/Sources/Intelligence/DiffRowStack.hpp"

#include "platform/UI/Box.hpp"
#include "platform/UI/Build.hpp"

namespace Vorna {

namespace UI = Platform::UI;

DiffRowStack::DiffRowStack(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  UI::Box::make(this, vstack({.spacing = 0, .alignment = UI::Alignment::fill},
                             control(list_, UI::ListBase::Options{.spacing = rowSpacing,
                                                                  .alignment = UI::Alignment::leading})));
  // Must be set before the setProps call below, which makes the first rows.
  list_->makeRow = [this](const ProposalDiffRow& row) {
    return new DiffRow({.row = row, .width = props_.width});  // adopted by the list
  };
  setProps(props_, UI::Transaction::none());
}

void DiffRowStack::setProps(Props props, const UI::Transaction& tx) {
  // Stored before the list is updated, because both row functions read props_.width.
  props_ = std::move(props);
  list_->apply(props_.rows, tx,
               [this](DiffRow& row, const ProposalDiffRow& value) { row.setProps({.row = value, .width = props_.width}); });
  setFixedWidth(static_cast<int>(props_.width));
  updateGeometry();
}

std::vector<DiffRow*> DiffRowStack::rows() const {
  std::vector<DiffRow*> out;
  for (const auto& id : list_->ids()) out.push_back(list_->row(id));
  return out;
}

}  // namespace Vorna
