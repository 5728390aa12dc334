/*
 * Turns a list of colour texts into swatches in a keyed grid. The constructor and setProps both
 * end in apply, which hands the grid one function to make a cell and one to update it, with the
 * same props builder behind both. The colour text serves as the cell's key as well as its value.
 */
#include "app/Sources/Components/ColorPicker.hpp"

#include "app/Sources/Components/ListColorButton.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/KeyedGrid.hpp"

namespace Vorna {

namespace UI = Platform::UI;

ColorPicker::ColorPicker(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  UI::Box::make(this, vstack({.spacing = 0, .alignment = UI::Alignment::fill},
                             control(grid_, UI::KeyedGrid::Options{.columns = props_.columns,
                                                                   .rowSpacing = ZelCore::SpacingManager::defaultSpacing,
                                                                   .columnSpacing = ZelCore::SpacingManager::defaultSpacing})
                                 .maxSize(UI::infinity)));
  // Runs after the box is built, because apply works on grid_; the first fill isn't animated.
  apply(UI::Transaction::none());
}

void ColorPicker::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

ListColorButton* ColorPicker::swatch(const std::string& color) const {
  // The cast holds because apply puts nothing but ListColorButton cells into the grid.
  return static_cast<ListColorButton*>(grid_->cell(color));
}

void ColorPicker::apply(const UI::Transaction& tx) {
  grid_->setColumns(props_.columns);
  const auto propsFor = [this](std::size_t i) {
    const std::string color = props_.availableColors[i];
    return ListColorButton::Props{.color = color, .selectedColor = props_.selectedColor,
                                  .onTap = [onSelected = props_.onSelectedColor, color] {
                                    if (onSelected) onSelected(color);
                                  }};
  };
  grid_->apply(
      props_.availableColors, [&](std::size_t i) { return std::make_unique<ListColorButton>(propsFor(i)); },
      [&](std::size_t i, QWidget& cell) { static_cast<ListColorButton&>(cell).setProps(propsFor(i), tx); });
  // The keyboard enters the grid on the selected swatch.
  grid_->setFocusEntry(props_.selectedColor);
}

}  // namespace Vorna
