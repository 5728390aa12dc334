#pragma once

// How a meeting link is shown. For now only the test that tells the placeholder of a Meet
// conference still being created ("https://meet.google.com/new") from a real meeting link.

#include <string_view>

namespace Vorna {

struct MeetingLinkDisplayInfo {
  static constexpr std::string_view googleMeetHost = "meet.google.com";

  // True exactly when the link's host, lower-cased, is the Meet host and its path, lower-cased
  // and with "/" trimmed from both ends, is "new". A text without a host is never one.
  static bool isPendingMeetPlaceholder(std::string_view url);
};

}  // namespace Vorna
