#include "app/Sources/Planner/EventEditor/MeetingLinkDisplayInfo.hpp"

#include <string>

#include "platform/Base/Text.hpp"
#include "platform/Base/URLComponents.hpp"

namespace Vorna {

bool MeetingLinkDisplayInfo::isPendingMeetPlaceholder(std::string_view url) {
  const auto parsed = Platform::URLComponents::parse(url);
  if (!parsed) return false;
  const auto host = parsed->host();
  if (!host || Platform::Text::lowercased(*host) != googleMeetHost) return false;
  std::string path = Platform::Text::lowercased(parsed->path().value_or(""));
  const auto first = path.find_first_not_of('/');
  if (first == std::string::npos) return false;
  path = path.substr(first, path.find_last_not_of('/') - first + 1);
  return path == "new";
}

}  // namespace Vorna
