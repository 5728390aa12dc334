#pragma once

#include <string_view>

namespace Platform::GoogleApi {

// What a query's reply must be: a resource of one kind, or (a deletion) anything with a 2xx status.
enum class ReplyKind { event, events, calendarList, colors, none };

// The "kind" member of such a reply ("calendar#event" …); empty for `none`.
constexpr std::string_view kindText(ReplyKind kind) {
  switch (kind) {
    case ReplyKind::event:
      return "calendar#event";
    case ReplyKind::events:
      return "calendar#events";
    case ReplyKind::calendarList:
      return "calendar#calendarList";
    case ReplyKind::colors:
      return "calendar#colors";
    case ReplyKind::none:
      break;
  }
  return {};
}

}  // namespace Platform::GoogleApi
