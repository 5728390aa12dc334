#pragma once

// The short menu under the task editor's repeat row: one row per quick rule, each with what the
// rule means for this task ("Every Monday"), a row that asks for the full repeat editor and, only
// while the task repeats, a divider and "Does not repeat". It shows the edited task of the
// editor's store and answers by sending the editor's actions; it keeps nothing of its own. Every
// row closes the enclosing selector panel after its work, the custom row after the host was told.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/TaskEditor/TaskEditorFeature.hpp"
#include "core/Sources/Models/Recurrence.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI {
class Box;
}

namespace Vorna {


class MacTaskRecurrenceMenuView final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double menuWidth = 240;

  struct Props {
    std::vector<ZelCore::Recurrence::Frequency> quickFrequencies;
    std::function<void()> onCustomSelected;
    Platform::Store<TaskEditorFeature> store;
  };
  explicit MacTaskRecurrenceMenuView(Props props, QWidget* parent = nullptr);
  ~MacTaskRecurrenceMenuView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  // The rows in order, the hidden ones included: one per quick frequency, "Custom...", "Does not repeat".
  std::vector<PickerButton*> rows() const;
  PickerButton* quickRow(ZelCore::Recurrence::Frequency frequency) const;
  PickerButton* customRow() const { return custom_; }
  PickerButton* clearRow() const { return clear_; }
  bool showsClearRow() const;

  static LocalizedStringKey title(ZelCore::Recurrence::Frequency frequency);
  static std::string icon(ZelCore::Recurrence::Frequency frequency);
  static double textScale();
  // A row of a repeat menu (this one and the event editor's): a gray icon and the title, sized to
  // its text, on the overlay surface.
  static PickerButton::Props rowProps(LocalizedStringKey title, std::string icon, ZelButtonStyle style,
                                      std::function<void()> action);
  // The line above "Does not repeat".
  static constexpr double dividerOpacity = 0.4;

 private:
  // What the rows show of the edited task.
  struct Shown {
    std::vector<std::optional<std::string>> subtitles;  // one per quick frequency
    bool repeats = false;
    bool operator==(const Shown&) const = default;
  };
  Shown shown(const TaskEditorFeature::State& state) const;
  void render(const Shown& shown, const Platform::UI::Transaction& tx);
  void send(TaskEditorFeature::Action action) const;

  Props props_;
  Platform::DateGenerator clock_;
  Platform::Calendar calendar_ = Platform::Calendar::autoupdatingCurrent();
  Platform::UI::StoreRef<TaskEditorFeature> store_;
  std::vector<PickerButton*> quick_;
  PickerButton* custom_ = nullptr;
  PickerButton* clear_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
