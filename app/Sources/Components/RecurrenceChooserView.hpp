#pragma once

// The content of a chooser panel of the recurrence sheet: one picker list made from the sheet's
// draft, made again whenever the draft changes (a day chosen, 31 entering or leaving the list),
// so the marks follow every tap of a multiple choice while the panel stays open. It shares the
// draft with the sheet, so a panel that outlives its sheet for a moment reads nothing freed.

#include <functional>
#include <memory>

#include "app/Sources/Components/PickerListView.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Components/TaskRecurrenceDraftState.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Vorna {

class RecurrenceChooserView final : public ControlWidget {
  Q_OBJECT
 public:
  using DraftState = Platform::UI::State<TaskRecurrenceDraftState>;
  struct Props {
    std::shared_ptr<DraftState> draft;
    std::function<PickerListView::Props(const TaskRecurrenceDraftState&)> list;
  };
  explicit RecurrenceChooserView(Props props, QWidget* parent = nullptr);
  ~RecurrenceChooserView() override;

  PickerListView& list() const { return *list_; }
  QSize sizeHint() const override;

 private:
  void render(const TaskRecurrenceDraftState& draft, const Platform::UI::Transaction& tx);

  Props props_;
  PickerListView* list_ = nullptr;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
