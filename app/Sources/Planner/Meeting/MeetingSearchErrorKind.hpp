#pragma once

#include "app/Sources/Planner/Meeting/AttendeeSearchError.hpp"
#include "platform/Feature/Failure.hpp"

namespace Vorna {

// What a failed people search tells the user: reconnect the Google account when Google refused
// the account's credentials or scope, else that the search failed.
AttendeeSearchError meetingSearchErrorKind(const Platform::Failure& failure);

}  // namespace Vorna
