#pragma once

// The events an answer names, grouped by calendar in one rounded box: each group headed by the
// calendar's colour and title, each event a read-only line with its time and title. Events of
// calendars that are not known are left out.

#include <string>
#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

class EventsGroupedInlineView final : public ControlWidget {
  Q_OBJECT
 public:
  struct CalendarGroup {
    std::string id;
    ZelCore::UserCalendar calendar;
    std::vector<ZelCore::Event> events;
    bool operator==(const CalendarGroup&) const = default;
  };
  struct Props {
    std::vector<std::string> eventIds;
    Platform::IdentifiedArray<ZelCore::Event> allEvents;
    Platform::IdentifiedArray<ZelCore::UserCalendar> allCalendars;
    double width = 420;
  };
  static constexpr double cornerRadius = ZelCore::Radius::card;
  static constexpr double verticalPadding = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double groupSpacing = ZelCore::SpacingManager::medium;
  static constexpr double lineSpacing = ZelCore::SpacingManager::defaultSpacing;
  static constexpr double inset = ZelCore::SpacingManager::medium;
  static constexpr double dotSize = 8;

  // Calendars by title (case-insensitive, in the user's language), events by start; ties keep
  // the order of the ids.
  static std::vector<CalendarGroup> calendarGroups(const std::vector<std::string>& eventIds,
                                                   const Platform::IdentifiedArray<ZelCore::Event>& allEvents,
                                                   const Platform::IdentifiedArray<ZelCore::UserCalendar>& allCalendars);
  // "All‑day", or the start and end as "HH:mm–HH:mm" in the current time zone.
  static std::string timeLabel(const ZelCore::Event& event);

  explicit EventsGroupedInlineView(Props props, QWidget* parent = nullptr);
  const std::vector<CalendarGroup>& shownGroups() const { return groups_; }

 private:
  Props props_;
  std::vector<CalendarGroup> groups_;
};

}  // namespace Vorna
