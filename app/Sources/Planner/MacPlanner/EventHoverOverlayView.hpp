#pragma once

// The card the week canvas shows beside a timed item the pointer rests on: the title, the
// calendar with its colour, the item's own times (not the hovered day's), its location and notes,
// and up to five attendees with their answers. It is built for one item each time it is shown,
// 204 points wide, as tall as its content, on the dark overlay surface; it takes no input.

#include <QWidget>

#include <string>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Planner/MacPlanner/CalendarEvent.hpp"
#include "platform/Base/TimeZone.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"

namespace Vorna {

class EventHoverOverlayView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    CalendarEvent event;
    // The zone of the time row; the user's own unless a test pins one.
    Platform::TimeZone timeZone = Platform::TimeZone::current();
  };
  static constexpr double contentWidth = 180;
  static constexpr double padding = ZelCore::SpacingManager::medium;
  static constexpr double cornerRadius = ZelCore::Radius::card;
  static constexpr int shownAttendees = 5;

  explicit EventHoverOverlayView(Props props, QWidget* parent = nullptr);
  ~EventHoverOverlayView() override;

  // The texts of the card, as shown: "09:00 - 10:30", "3 participants", "+3 more".
  static std::string timeText(const CalendarEvent& event, const Platform::TimeZone& zone);
  static std::string participantCountText(std::size_t count);
  static std::string moreText(std::size_t count);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Props props_;
};

}  // namespace Vorna
