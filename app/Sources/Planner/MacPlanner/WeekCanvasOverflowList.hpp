#pragma once

// The list behind a crowded slot's "+N" box: one row per item, in the grid's order; a click on a
// row picks that item (the canvas selects it and closes the list). On the theme's card colours;
// the window keeps it inside (above the box when there is no room below).

#include <functional>
#include <vector>

#include "app/Sources/Components/OverlayListPanel.hpp"
#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"
#include "platform/Base/UUID.hpp"

namespace Vorna {

class ZelIconButton;

class WeekCanvasOverflowList final : public OverlayListPanel {
 public:
  static constexpr double width = 240;
  static constexpr double maxHeight = 320;

  struct Props {
    std::vector<CalendarEvent> events;
    std::function<void(Platform::UUID)> onPick;
  };
  explicit WeekCanvasOverflowList(Props props, QWidget* parent = nullptr);

  // The rows, in order (tests).
  const std::vector<ZelIconButton*>& rows() const { return rows_; }

 private:
  std::vector<ZelIconButton*> rows_;
};

}  // namespace Vorna
