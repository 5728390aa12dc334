#pragma once

#include <optional>
#include <string_view>

namespace ZelCore {

// The kind of an event; the raw texts are Google's event types.
enum class EventType { defaultEvent, birthday, fromGmail, outOfOffice, focusTime, workingLocation };

// "default", "birthday", "fromGmail", "outOfOffice", "focusTime", "workingLocation".
std::string_view rawValue(EventType type);
std::optional<EventType> eventTypeFromRawValue(std::string_view text);
// Google's type text, compared exactly; absent or unknown text means defaultEvent.
EventType eventTypeFromGoogleType(std::optional<std::string_view> text);

}  // namespace ZelCore
