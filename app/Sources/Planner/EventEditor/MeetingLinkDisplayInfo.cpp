/*
 * Turns a meeting link's text into what a person is shown for it. make first finds the service,
 * then asks meetingIdentifier for a short identifier by that service's own rule, and falls back to
 * the whole link when there is none. The rules are built from two readers, one for path segments
 * and one for query items, which each parse the link again and give nothing when it does not
 * parse. No state is shared between calls.
 */
#include "app/Sources/Planner/EventEditor/MeetingLinkDisplayInfo.hpp"

#include <algorithm>
#include <set>
#include <string>

#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Base/URLComponents.hpp"

namespace Vorna {

namespace {

// A Teams link's last segment longer than this is a token, not something a person reads.
constexpr std::size_t teamsIdentifierMaxLength = 48;

// Only the component is lower-cased, so the word must be passed in lower case or it can never
// match.
bool isWord(const std::string& component, std::string_view word) { return Platform::Text::lowercased(component) == word; }

// The segment after the first one that is `word`, when that one is not the last.
std::optional<std::string> after(const std::vector<std::string>& components, std::string_view word) {
  // Only the first match counts, and a later one is not tried: for "j" the segments j, 123, j, 456
  // give 123.
  const auto found =
      std::find_if(components.begin(), components.end(), [&](const std::string& part) { return isWord(part, word); });
  if (found == components.end() || std::next(found) == components.end()) return std::nullopt;
  return *std::next(found);
}

std::optional<std::string> lastComponent(const std::vector<std::string>& components) {
  if (components.empty()) return std::nullopt;
  return components.back();
}

}  // namespace

std::optional<MeetingLinkDisplayInfo> MeetingLinkDisplayInfo::make(std::string_view url, bool isMeetPending) {
  const auto provider = detectProvider(url);
  if (!provider) return std::nullopt;
  std::string secondary;
  // All three conditions are needed: the same placeholder link without isMeetPending goes the
  // other way, where the Meet rule finds no identifier and the whole link is shown.
  if (*provider == MeetingLinkProvider::googleMeet && isMeetPending && isPendingMeetPlaceholder(url)) {
    secondary = LocalizedStringKey("event_editor.meeting.pending_creation").localizedText().value_or("");
  } else {
    secondary = meetingIdentifier(url, *provider).value_or(std::string(url));
  }
  MeetingLinkDisplayInfo info;
  info.providerName = std::string(Vorna::providerName(*provider));
  info.iconName = std::string(Vorna::iconName(*provider));
  // Must come before the next line, which moves secondary away. It compares the text itself, so it
  // is true whenever the second line equals the link.
  info.showsFullLink = secondary == url;
  info.secondaryText = std::move(secondary);
  info.url = std::string(url);
  return info;
}

std::optional<MeetingLinkProvider> MeetingLinkDisplayInfo::detectProvider(std::string_view url) {
  return meetingLinkProvider(url);
}

bool MeetingLinkDisplayInfo::isPendingMeetPlaceholder(std::string_view url) {
  const auto parsed = Platform::URLComponents::parse(url);
  if (!parsed) return false;
  const auto host = parsed->host();
  if (!host || Platform::Text::lowercased(*host) != googleMeetHost) return false;
  std::string path = Platform::Text::lowercased(parsed->path().value_or(""));
  const auto first = path.find_first_not_of('/');
  // A path that is empty or only slashes ends here, so that the substr below has a valid start.
  if (first == std::string::npos) return false;
  // For "/new/" the first kept index is 1 and the last is 3, so three characters from 1 are taken,
  // giving "new".
  path = path.substr(first, path.find_last_not_of('/') - first + 1);
  return path == "new";
}

std::optional<std::string> MeetingLinkDisplayInfo::meetingIdentifier(std::string_view url,
                                                                     MeetingLinkProvider provider) {
  switch (provider) {
    case MeetingLinkProvider::discord:
    case MeetingLinkProvider::skype: return lastComponent(nonEmptyPathComponents(url));
    case MeetingLinkProvider::faceTime: return queryValue({"g", "group", "link"}, url);
    case MeetingLinkProvider::googleMeet: {
      auto last = lastComponent(nonEmptyPathComponents(url));
      // This segment stands for a conference still to be created, so it is not shown as an
      // identifier.
      if (last && isWord(*last, "new")) return std::nullopt;
      return last;
    }
    case MeetingLinkProvider::microsoftTeams: return teamsIdentifier(url);
    case MeetingLinkProvider::webex: return webexIdentifier(url);
    case MeetingLinkProvider::zoom: return zoomIdentifier(url);
  }
  // Reached only by a value outside the cases above, since each of them returns.
  return std::nullopt;
}

std::vector<std::string> MeetingLinkDisplayInfo::nonEmptyPathComponents(std::string_view url) {
  std::vector<std::string> components;
  const auto parsed = Platform::URLComponents::parse(url);
  if (!parsed) return components;
  const std::string path = parsed->path().value_or("");
  std::size_t start = 0;
  while (start <= path.size()) {
    // The last segment has no slash after it, so find gives npos and the path's size is used
    // instead. With "/j/123" the segments end at 0, 2 and 6: the first is empty and skipped, then
    // come "j" and "123", and start becomes 7, which ends the loop.
    const auto end = std::min(path.find('/', start), path.size());
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

std::optional<std::string> MeetingLinkDisplayInfo::queryValue(const std::vector<std::string>& keys,
                                                              std::string_view url) {
  const auto parsed = Platform::URLComponents::parse(url);
  if (!parsed) return std::nullopt;
  std::set<std::string> names;
  for (const std::string& key : keys) names.insert(Platform::Text::lowercased(key));
  const auto items = parsed->queryItems();
  if (!items) return std::nullopt;
  for (const auto& item : *items) {
    // The link's order decides, not that of the keys: with g and link as keys, "?link=b&g=a" gives
    // b. A match without a value also ends the search.
    if (names.contains(Platform::Text::lowercased(item.name))) return item.value;
  }
  return std::nullopt;
}

std::optional<std::string> MeetingLinkDisplayInfo::teamsIdentifier(std::string_view url) {
  // The query is preferred to the path. A key present without a value counts as not found, and the
  // path is tried next.
  if (auto id = queryValue({"meetingId", "meetingJoinId"}, url)) return id;
  const auto last = lastComponent(nonEmptyPathComponents(url));
  // These are words of the link's route and name no meeting.
  if (!last || isWord(*last, "meetup-join") || isWord(*last, "l")) return std::nullopt;
  // Counted in graphemes, as a reader sees them: 48 still pass, 49 do not.
  if (Platform::Text::graphemeCount(*last) > teamsIdentifierMaxLength) return std::nullopt;
  // When decoding gives nothing, the segment is kept as it stands.
  return Platform::percentDecoded(*last).value_or(*last);
}

std::optional<std::string> MeetingLinkDisplayInfo::webexIdentifier(std::string_view url) {
  const auto components = nonEmptyPathComponents(url);
  if (components.empty()) return std::nullopt;
  // "meet" is looked for in the whole path before "join", so "/join/a/meet/b" gives b.
  if (auto id = after(components, "meet")) return id;
  if (auto id = after(components, "join")) return id;
  return components.back();
}

std::optional<std::string> MeetingLinkDisplayInfo::zoomIdentifier(std::string_view url) {
  const auto components = nonEmptyPathComponents(url);
  // The path wins over the query: "/j/123?confno=9" gives 123, while "/j?confno=9" has nothing
  // after the j and gives 9.
  if (auto id = after(components, "j")) return id;
  if (auto id = queryValue({"confno"}, url)) return id;
  return lastComponent(components);
}

}  // namespace Vorna
