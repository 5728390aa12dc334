#pragma once

// What the meeting-link section shows for the edited event's link: the row of a recognised
// service (Copy and Join unless a Meet conference is still to be created, Remove always), or the
// link field, holding any other link, with Join only for an http or https link so that a file or
// custom-scheme link never opens in one click. Pure.

#include <optional>
#include <string>

#include "app/Sources/Planner/EventEditor/MeetingLinkDisplayInfo.hpp"

namespace Vorna {

struct MeetingLinkSectionContent {
  enum class Form { field, row };

  Form form = Form::field;
  bool showsCopy = false;
  bool showsJoin = false;

  static MeetingLinkSectionContent make(const std::optional<std::string>& url,
                                        const std::optional<MeetingLinkDisplayInfo>& info, bool isMeetLinkPending);
  // An absolute http or https link with a host.
  static bool isWebLink(const std::string& url);

  bool operator==(const MeetingLinkSectionContent&) const = default;
};

}  // namespace Vorna
