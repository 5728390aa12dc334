#pragma once

#include <optional>
#include <string_view>

namespace ZelCore {

// An event's status, coded by its raw text.
enum class EventStatus { confirmed, tentative, cancelled };

inline constexpr EventStatus allEventStatuses[] = {EventStatus::confirmed, EventStatus::tentative,
                                                   EventStatus::cancelled};

// "confirmed", "tentative", "cancelled".
std::string_view rawValue(EventStatus status);
std::optional<EventStatus> eventStatusFromRawValue(std::string_view text);

// Google's status text, compared exactly; absent or unknown text means confirmed.
EventStatus eventStatusFromGoogleStatus(std::optional<std::string_view> text);
// The calendar store's event status number: 3 cancelled, 2 tentative, anything else confirmed.
EventStatus eventStatusFromEventKitStatus(long long number);
// confirmed 1, tentative 2, cancelled 3.
int eventKitStatus(EventStatus status);

}  // namespace ZelCore
