#pragma once

// The answer to an invitation: "Yes", "No" and "Maybe", the current answer marked. It keeps no
// state: it shows the status it is given and reports a tapped one, after which the enclosing
// selector panel closes. The arrow keys move between the rows; Return or Space chooses.

#include <functional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/Models/ResponseStatus.hpp"

namespace Vorna {

class PickerButton;
class PickerListView;

class ResponseStatusSelector final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double width = 200;
  struct Props {
    ZelCore::ResponseStatus selectedStatus = ZelCore::ResponseStatus::none;
    std::function<void(ZelCore::ResponseStatus)> onStatusChange;
  };
  // The offered answers, in their order.
  static constexpr ZelCore::ResponseStatus offered[] = {ZelCore::ResponseStatus::accepted, ZelCore::ResponseStatus::declined,
                                                        ZelCore::ResponseStatus::tentative};

  explicit ResponseStatusSelector(Props props, QWidget* parent = nullptr);
  ~ResponseStatusSelector() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  PickerButton* row(ZelCore::ResponseStatus status) const;
  PickerListView& list() const { return *list_; }

 private:
  void apply(const Platform::UI::Transaction& tx);

  Props props_;
  PickerListView* list_ = nullptr;
};

}  // namespace Vorna
