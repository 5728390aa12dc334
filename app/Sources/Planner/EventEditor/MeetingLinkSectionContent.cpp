/*
 * Decides between the row and the field, and which buttons go with them, from the link, its
 * display info and the pending flag alone.
 */
#include "app/Sources/Planner/EventEditor/MeetingLinkSectionContent.hpp"

#include "platform/Base/Text.hpp"
#include "platform/Base/URLComponents.hpp"

namespace Vorna {

bool MeetingLinkSectionContent::isWebLink(const std::string& url) {
  const auto parsed = Platform::URLComponents::parse(url);
  if (!parsed || !parsed->scheme() || parsed->host().value_or("").empty()) return false;
  const std::string scheme = Platform::Text::lowercased(*parsed->scheme());
  return scheme == "http" || scheme == "https";
}

MeetingLinkSectionContent MeetingLinkSectionContent::make(const std::optional<std::string>& url,
                                                          const std::optional<MeetingLinkDisplayInfo>& info,
                                                          bool isMeetLinkPending) {
  // Both are needed for the row, so info without a link still gives the field.
  if (url && info) {
    const bool live = !isMeetLinkPending;
    return {.form = Form::row, .showsCopy = live, .showsJoin = live && isWebLink(*url)};
  }
  return {.form = Form::field, .showsCopy = false, .showsJoin = url && isWebLink(*url)};
}

}  // namespace Vorna
