#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/Sources/Utils/Color.hpp"

namespace ZelCore {

// An attendee's answer to an invitation.
enum class ResponseStatus { none, accepted, tentative, declined, needsAction };

inline constexpr ResponseStatus allResponseStatuses[] = {ResponseStatus::none, ResponseStatus::accepted,
                                                         ResponseStatus::tentative, ResponseStatus::declined,
                                                         ResponseStatus::needsAction};

// The case name: "none", "accepted", "tentative", "declined", "needsAction".
std::string_view rawValue(ResponseStatus status);
std::optional<ResponseStatus> responseStatusFromRawValue(std::string_view text);

// Google's response text, compared exactly; absent or unknown text gives none.
ResponseStatus responseStatusFromGoogleStatus(std::optional<std::string_view> text);
// The calendar store's participant status number (unknown 0 … in process 7).
ResponseStatus responseStatusFromEventKitStatus(long long number);
// none 0, accepted 2, tentative 4, declined 3, needsAction 1.
int eventKitStatus(ResponseStatus status);
// The order of the status picker: 0 none, 1 accepted, 2 tentative, 3 declined; else none.
ResponseStatus responseStatusFromIndex(long long index);

// The label, from the string catalogue ("Set your status", "Accepted", "Maybe", "Declined").
std::string label(ResponseStatus status);
// The symbol shown beside it ("checkmark.circle.fill", …).
std::string_view iconName(ResponseStatus status);
// The colour from the current palette: gray for none and needsAction, green, yellow or red.
Color color(ResponseStatus status);

}  // namespace ZelCore
