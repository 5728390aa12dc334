#pragma once

// The content of the all-projects page's "Create" selector: "New Project" and "New Area", each
// running the host's action and then closing the selector, 260 points wide whatever its host.

#include <functional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"

namespace Vorna {

class PickerButton;

class MacAllProjectsCreationSelectorContent final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double panelWidth = 260;

  struct Props {
    std::function<void()> createProjectAction;
    std::function<void()> createAreaAction;
  };
  explicit MacAllProjectsCreationSelectorContent(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  PickerButton& projectRow() const { return *project_; }
  PickerButton& areaRow() const { return *area_; }

 private:
  void apply(const Platform::UI::Transaction& tx);
  Props props_;
  PickerButton* project_ = nullptr;
  PickerButton* area_ = nullptr;
};

}  // namespace Vorna
