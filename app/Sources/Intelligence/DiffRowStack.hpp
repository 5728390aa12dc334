/*
 * Declares a fixed-width column widget whose rows are held by a keyed list, so an update can reuse
 * the widgets it already has.
 */
#pragma once

// A column of DiffRows, 4 points apart, kept by label across updates.

#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Intelligence/DiffRow.hpp"
#include "app/Sources/Intelligence/ProposalReviewRows.hpp"
#include "platform/UI/KeyedList.hpp"

namespace Vorna {

class DiffRowStack final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::vector<ProposalDiffRow> rows;
    // The width of the stack itself and of each row in it.
    double width = 320;
  };
  static constexpr double rowSpacing = 4;

  explicit DiffRowStack(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  const Props& props() const { return props_; }
  // A new vector on each call, in the list's order; the rows still belong to the list.
  std::vector<DiffRow*> rows() const;

 private:
  Props props_;
  Platform::UI::KeyedList<ProposalDiffRow, DiffRow>* list_ = nullptr;
};

}  // namespace Vorna
