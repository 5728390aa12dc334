#pragma once

// The compact form of the task's quick repeat presets: every entry of the preset list, "Custom..."
// included, as a plain column of rows with no scroll view and no background of its own, for a
// place that has room for all five. The rows read and act as those of RecurrenceSelectionView.

#include <string>
#include <vector>

#include "app/Sources/Components/RecurrenceSelectionFeature.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Vorna {

class PickerButton;

class CompactRecurrenceSelectionView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    Platform::Store<RecurrenceSelectionFeature> store;
  };
  explicit CompactRecurrenceSelectionView(Props props, QWidget* parent = nullptr);
  ~CompactRecurrenceSelectionView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  // The entries in order, one row each.
  const std::vector<std::string>& entries() const { return entries_; }
  PickerButton* row(const std::string& entry) const;

 private:
  void render(const RecurrenceSelectionFeature::State& state, const Platform::UI::Transaction& tx);

  Props props_;
  Platform::UI::StoreRef<RecurrenceSelectionFeature> store_;
  // The preset list is constant, so the rows are made once from the first state.
  std::vector<std::string> entries_;
  std::vector<PickerButton*> rows_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
