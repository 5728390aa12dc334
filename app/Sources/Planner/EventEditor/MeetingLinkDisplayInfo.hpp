#pragma once

// How an event's meeting link of a recognised video-call service is shown: the service's name and
// icon, a short second line (the meeting's identifier, the whole link, or the note that a Meet
// conference is still to be created) and whether that line is the whole link. Pure, for any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Models/MeetingLinkProvider.hpp"

namespace Vorna {

struct MeetingLinkDisplayInfo {
  static constexpr std::string_view googleMeetHost = meetingLinkProviderHosts[3].host;
  static_assert(meetingLinkProviderHosts[3].provider == MeetingLinkProvider::googleMeet);

  std::string providerName;
  std::string iconName;
  std::string secondaryText;
  bool showsFullLink = false;  // secondaryText is the whole link
  std::string url;

  // None when the link is no recognised service's (see detectProvider). With `isMeetPending` and
  // the Meet placeholder, the second line is the pending-creation text; otherwise the meeting's
  // identifier, or the whole link when the service's rule finds none.
  static std::optional<MeetingLinkDisplayInfo> make(std::string_view url, bool isMeetPending);

  // The service whose host the link is on (or below), for http and https links only; a link of
  // another site naming a service in its path or query is none.
  static std::optional<MeetingLinkProvider> detectProvider(std::string_view url);

  // True exactly when the link's host, lower-cased, is the Meet host and its path, lower-cased
  // and with "/" trimmed from both ends, is "new". A text without a host is never one.
  static bool isPendingMeetPlaceholder(std::string_view url);

  static std::optional<std::string> meetingIdentifier(std::string_view url, MeetingLinkProvider provider);
  // The path's segments (decoded), without empty ones, in order.
  static std::vector<std::string> nonEmptyPathComponents(std::string_view url);
  // The value of the first query item whose name, ignoring case, is one of `keys`; none when that
  // item has no value, when none matches, or when the link does not parse.
  static std::optional<std::string> queryValue(const std::vector<std::string>& keys, std::string_view url);
  static std::optional<std::string> teamsIdentifier(std::string_view url);
  static std::optional<std::string> webexIdentifier(std::string_view url);
  static std::optional<std::string> zoomIdentifier(std::string_view url);

  bool operator==(const MeetingLinkDisplayInfo&) const = default;
};

}  // namespace Vorna
