/*
 * Builds the rows of a crowded slot's list inside an overlay panel. The constructor hands the
 * panel a builder that makes one button per event, stacks them in a plain widget and wraps that in
 * a scrolling area. The builder owns the props, so the events and the callback stay available to
 * it after the constructor returns.
 */
#include "app/Sources/Planner/MacPlanner/WeekCanvasOverflowList.hpp"

#include <memory>
#include <utility>

#include "app/Sources/Components/ZelIconButton.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace UI = Platform::UI;

// On the theme's card colours, as the grid's other cards, bordered as they are: the toolbar lists'
// dark surface would carry the rows' grey text on black in the light theme.
WeekCanvasOverflowList::WeekCanvasOverflowList(Props props, QWidget* parent)
    : OverlayListPanel({.background = ZelCore::DesignColor::background(),
                        .border = ZelCore::DesignColor::border(),
                        .showsBorder = true},
                       parent) {
  using namespace UI::Build;
  show([this, props = std::move(props)] {
    // rows_ holds plain pointers into the widgets built here, so it is emptied first: another run
    // of the builder must not leave the former rows in it.
    rows_.clear();
    auto rows = std::make_unique<QWidget>();
    std::vector<Node> nodes;
    for (const CalendarEvent& event : props.events) {
      ZelIconButton* row = nullptr;
      nodes.push_back(control(row, ZelIconButton::Props{.alignment = ControlAlignment::leading,
                                                        .buttonLayout = IconButtonLayout::iconText,
                                                        .horizontalPadding = ZelCore::SpacingManager::defaultSpacing,
                                                        .title = event.title,
                                                        .text = event.title,
                                                        .isHoverEnabled = true,
                                                        .isTipEnabled = false,
                                                        .action = [pick = props.onPick, id = event.id] {
                                                          // The row keeps its own copy of the callback and the
                                                          // id, and a list made without a callback ignores the
                                                          // click.
                                                          if (pick) pick(id);
                                                        }})
                          .maxSize(UI::infinity));
      rows_.push_back(row);
    }
    UI::Box::make(rows.get(), stack(UI::StackLayout::Kind::vertical, {.spacing = 0, .alignment = UI::Alignment::fill},
                                    std::move(nodes)));
    // The box is laid out on the widget before its ownership moves into the scrolling area.
    return scrolled(std::move(rows), width, maxHeight, true);
  });
}

}  // namespace Vorna
