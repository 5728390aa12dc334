#pragma once

// The icon grid of the project and area editors: one cell per symbol name in `columns` equal
// columns, 4 points between rows. The cell whose name equals `selectedIcon` is marked; a click
// reports the name. The owner stores the icon and passes it back.

#include <functional>
#include <string>
#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"

namespace Platform::UI {
class KeyedGrid;
}

namespace Vorna {

class ListIconButton;

class IconPicker final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::vector<std::string> availableIcons;
    std::string selectedIcon;
    int columns = 12;
    std::function<void(const std::string&)> onIconSelected;
  };
  explicit IconPicker(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  Platform::UI::KeyedGrid& grid() const { return *grid_; }
  ListIconButton* cell(const std::string& icon) const;

 private:
  void apply(const Platform::UI::Transaction& tx);
  Props props_;
  Platform::UI::KeyedGrid* grid_ = nullptr;
};

}  // namespace Vorna
