/*
 * Turns start and end texts into task dates that remember whether a time of day was given. Each
 * text is parsed first, and the two results are then combined.
 */
#include "app/Sources/Intelligence/OpenAI/OpenAITools/ProposalSchedule.hpp"

#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolArguments.hpp"
#include "platform/Base/Calendar.hpp"

namespace Vorna::ProposalSchedule {

std::optional<DateAndTimeFlag> parseDateAndTimeFlag(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const auto date = OpenAIToolArguments::startDate(*text);
  if (!date) return std::nullopt;
  // The flag comes from the text's length alone: "2025-03-04" gives false, a longer readable text
  // true.
  return DateAndTimeFlag{*date, !OpenAIToolArguments::isDateOnly(*text)};
}

std::optional<Schedule> schedule(const std::optional<DateAndTimeFlag>& start, const std::optional<DateAndTimeFlag>& end) {
  if (!start) return std::nullopt;
  Schedule result;
  result.startDate = start->date;
  result.startDateIncludesTime = start->includesTime;
  if (!start->includesTime) return result;
  // A date-only end is ignored here: a start at 14:00 with the end "2025-03-05" ends at 15:00 on
  // the start's day.
  if (end && end->includesTime) {
    result.endDate = end->date;
  } else {
    const auto later = Platform::Calendar::current().dateByAdding(Platform::Calendar::Component::hour, 1, start->date);
    result.endDate = later ? *later : start->date.addingTimeInterval(3600);
  }
  result.endDateIncludesTime = true;
  return result;
}

}  // namespace Vorna::ProposalSchedule
