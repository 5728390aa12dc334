#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/Sources/Intelligence/FollowUpContext.hpp"
#include "platform/Base/Locale.hpp"

namespace Platform {
class DateFormatter;
}

namespace Vorna {

// The request for one morning overview's text: the day's first four open tasks and first four
// events, under fixed instructions asking for {"title": …, "body": …}. Fixed texts stay English;
// the weekday, the times and the words "Deadline", "Reminder" and "All Day" follow the locale.
namespace MorningOverviewPrompt {

// "You need write short, friendly push notification copy to be delivered on ", the slice's weekday
// name, the fixed instructions and the day lines.
std::string prompt(const FollowUpContext::DaySlice& slice, std::string_view timeZoneIdentifier);

// The tasks, events and the day's window as lines; "- (no tasks or events found)" when the slice
// has no open task and no event. Times are short times in that zone (an unknown zone: the
// formatter's default).
std::string dayLines(const FollowUpContext::DaySlice& slice, std::string_view timeZoneIdentifier,
                     const Platform::Locale& locale);

// "Deadline: <time>", else "Reminder: <time>", else nothing.
std::optional<std::string> taskTimeLabel(const TaskUtils::TaskSearchHit& task,
                                         const Platform::DateFormatter& formatter);

}  // namespace MorningOverviewPrompt

}  // namespace Vorna
