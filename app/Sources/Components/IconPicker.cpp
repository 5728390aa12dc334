/*
 * Shows the available icons as a grid of `ListIconButton` cells keyed by icon name. The
 * constructor builds the grid first, since `apply` needs it, and both it and `setProps` then push
 * the stored props into the cells through `apply`. A tap only calls `onIconSelected`; the marked
 * cell changes when new props arrive.
 */
#include "app/Sources/Components/IconPicker.hpp"

#include "app/Sources/Components/ListIconButton.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/KeyedGrid.hpp"

namespace Vorna {

namespace UI = Platform::UI;

namespace {
constexpr double rowSpacing = 4;
}  // namespace

IconPicker::IconPicker(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  UI::Box::make(this, vstack({.spacing = 0, .alignment = UI::Alignment::fill},
                             control(grid_, UI::KeyedGrid::Options{.columns = props_.columns,
                                                                   .rowSpacing = rowSpacing,
                                                                   .columnSpacing = ZelCore::SpacingManager::defaultSpacing})
                                 .maxSize(UI::infinity)));
  apply(UI::Transaction::none());
}

void IconPicker::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

ListIconButton* IconPicker::cell(const std::string& icon) const {
  // The cast holds because the factory in `apply` creates nothing but `ListIconButton` cells.
  return static_cast<ListIconButton*>(grid_->cell(icon));
}

void IconPicker::apply(const UI::Transaction& tx) {
  grid_->setColumns(props_.columns);
  const auto propsFor = [this](std::size_t i) {
    const std::string icon = props_.availableIcons[i];
    // The tap handler holds copies of the callback and the name, so it does not depend on `props_`
    // or an index that a later update may change.
    return ListIconButton::Props{.iconName = icon, .selectedIcon = props_.selectedIcon,
                                 .onTap = [onSelected = props_.onIconSelected, icon] {
                                   if (onSelected) onSelected(icon);
                                 }};
  };
  // The first function makes a new cell, the second updates an existing one. They capture
  // `propsFor` and `tx` by reference, so they are valid only during this call.
  grid_->apply(
      props_.availableIcons, [&](std::size_t i) { return std::make_unique<ListIconButton>(propsFor(i)); },
      [&](std::size_t i, QWidget& cell) { static_cast<ListIconButton&>(cell).setProps(propsFor(i), tx); });
  // The keyboard enters the grid on the selected icon.
  grid_->setFocusEntry(props_.selectedIcon);
}

}  // namespace Vorna
