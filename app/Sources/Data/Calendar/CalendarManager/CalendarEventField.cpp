#include "app/Sources/Data/Calendar/CalendarManager/CalendarEventField.hpp"

#include <type_traits>

namespace Vorna {

std::optional<GoogleCalendarEventField> CalendarEventField::googleField() const {
  return std::visit(
      [](const auto& value) -> std::optional<GoogleCalendarEventField> {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, CalendarID>) {
          return std::nullopt;
        } else {
          return GoogleCalendarEventField{value};
        }
      },
      change);
}

std::optional<EKEventField> CalendarEventField::eventKitField() const {
  return std::visit(
      [](const auto& value) -> std::optional<EKEventField> {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, Summary>) {
          return EKEventField{EKEventField::Title{value.text}};
        } else if constexpr (std::is_same_v<T, CalendarID>) {
          return EKEventField{EKEventField::CalendarID{value.id}};
        } else if constexpr (std::is_same_v<T, Description>) {
          return EKEventField{EKEventField::Notes{value.text}};
        } else if constexpr (std::is_same_v<T, Location>) {
          return EKEventField{EKEventField::Location{value.text}};  // an empty text stays empty, not none
        } else if constexpr (std::is_same_v<T, IsAllDay>) {
          return EKEventField{EKEventField::IsAllDay{value.value}};
        } else if constexpr (std::is_same_v<T, StartDate>) {
          return EKEventField{EKEventField::StartDate{value.date}};
        } else if constexpr (std::is_same_v<T, EndDate>) {
          return EKEventField{EKEventField::EndDate{value.date}};
        } else if constexpr (std::is_same_v<T, ConferenceLink>) {
          return EKEventField{EKEventField::Url{value.url}};
        } else if constexpr (std::is_same_v<T, Attendees>) {
          return EKEventField{EKEventField::Attendees{value.participants}};
        } else if constexpr (std::is_same_v<T, Recurrence>) {
          return EKEventField{EKEventField::Recurrence{value.rules}};
        } else {
          return std::nullopt;  // status, own response, event kind
        }
      },
      change);
}

std::vector<GoogleCalendarEventField> CalendarEventField::googleFields(const std::vector<CalendarEventField>& fields) {
  std::vector<GoogleCalendarEventField> converted;
  for (const auto& field : fields) {
    if (auto google = field.googleField()) converted.push_back(std::move(*google));
  }
  return converted;
}

std::vector<EKEventField> CalendarEventField::eventKitFields(const std::vector<CalendarEventField>& fields) {
  std::vector<EKEventField> converted;
  for (const auto& field : fields) {
    if (auto local = field.eventKitField()) converted.push_back(std::move(*local));
  }
  return converted;
}

}  // namespace Vorna
