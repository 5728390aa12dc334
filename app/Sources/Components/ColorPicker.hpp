#pragma once

// The colour grid of the project editor: one swatch per hex text, in `columns` equal columns with
// 8 points between rows. The swatch whose text equals `selectedColor` exactly carries the ring; a
// click reports the swatch's text unchanged. The picker keeps no selection of its own: the ring
// moves when the owner passes a new `selectedColor`.

#include <functional>
#include <string>
#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"

namespace Platform::UI {
class KeyedGrid;
}

namespace Vorna {

class ListColorButton;

class ColorPicker final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::vector<std::string> availableColors;
    std::string selectedColor;
    int columns = 10;
    std::function<void(const std::string&)> onSelectedColor;
  };
  explicit ColorPicker(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  Platform::UI::KeyedGrid& grid() const { return *grid_; }
  ListColorButton* swatch(const std::string& color) const;

 private:
  void apply(const Platform::UI::Transaction& tx);
  Props props_;
  Platform::UI::KeyedGrid* grid_ = nullptr;
};

}  // namespace Vorna
