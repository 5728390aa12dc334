#pragma once

// The task's quick repeat presets as a list: every day, week, month and year, each with when it
// would fall for the task's start date ("On Tuesday"), the one matching the task's rule marked.
// A tap sends the preset to the store and closes the enclosing selector panel; turning it into a
// rule is the task editor's work. The list has no "Custom..." row (the compact list,
// CompactRecurrenceSelectionView, has one).

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/RecurrenceSelectionFeature.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Vorna {

class PickerListView;

class RecurrenceSelectionView final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double listWidth = 240;
  struct Props {
    Platform::Store<RecurrenceSelectionFeature> store;
  };
  explicit RecurrenceSelectionView(Props props, QWidget* parent = nullptr);
  ~RecurrenceSelectionView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  // "Every day" … for the four presets, the custom title for "Custom...", else empty.
  static LocalizedStringKey presetTitle(const std::string& entry, const LocalizedStringKey& customTitle);
  // When the preset would fall for the state's start date; none without one, for "Daily" and others.
  static std::optional<LocalizedStringKey> presetLabel(const RecurrenceSelectionFeature::State& state, const std::string& entry,
                                                       const Platform::Calendar& calendar = Platform::Calendar::autoupdatingCurrent());
  static bool isSelected(const RecurrenceSelectionFeature::State& state, const std::string& entry);
  // The row of one entry, as both preset lists show it; a tap sends the entry to the store.
  static PickerButton::Props rowProps(const RecurrenceSelectionFeature::State& state, const std::string& entry,
                                      const LocalizedStringKey& customTitle,
                                      const Platform::UI::StoreRef<RecurrenceSelectionFeature>& store);

  PickerListView& list() const { return *list_; }

 private:
  void render(const RecurrenceSelectionFeature::State& state, const Platform::UI::Transaction& tx);

  Props props_;
  Platform::UI::StoreRef<RecurrenceSelectionFeature> store_;
  PickerListView* list_ = nullptr;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
