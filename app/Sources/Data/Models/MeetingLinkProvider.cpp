/*
 * Recognises video-call services in links and in free text, both from the rows of
 * meetingLinkProviderHosts. The link test parses the URL and compares host and path, so it decides
 * what may be opened; the text test only searches for markers and can succeed where no valid link
 * exists. Display names and icon names come from plain switches over the same enum.
 */
#include "app/Sources/Data/Models/MeetingLinkProvider.hpp"

#include <algorithm>
#include <string>

#include "platform/Base/Text.hpp"
#include "platform/Base/URLComponents.hpp"

namespace Vorna {

namespace {

// Both hosts must already be lower case. The dot test keeps the match on a label boundary:
// "us02web.zoom.us" is below "zoom.us", but "notzoom.us" is not, as a 't' precedes the suffix.
bool isOnOrBelow(std::string_view host, std::string_view serviceHost) {
  if (host == serviceHost) return true;
  // The size test comes first so that the index below cannot wrap under zero.
  return host.size() > serviceHost.size() && host.ends_with(serviceHost) &&
         host[host.size() - serviceHost.size() - 1] == '.';
}

}  // namespace

std::string_view providerName(MeetingLinkProvider provider) {
  switch (provider) {
    case MeetingLinkProvider::discord: return "Discord";
    case MeetingLinkProvider::faceTime: return "FaceTime";
    case MeetingLinkProvider::googleMeet: return "Google Meet";
    case MeetingLinkProvider::microsoftTeams: return "Microsoft Teams";
    case MeetingLinkProvider::skype: return "Skype";
    case MeetingLinkProvider::webex: return "Webex";
    case MeetingLinkProvider::zoom: return "Zoom";
  }
  return "";
}

std::string_view iconName(MeetingLinkProvider provider) {
  switch (provider) {
    case MeetingLinkProvider::discord: return "discord.icon";
    case MeetingLinkProvider::faceTime: return "faceTime.icon";
    case MeetingLinkProvider::googleMeet: return "google.meet";
    case MeetingLinkProvider::microsoftTeams: return "teams.icon";
    case MeetingLinkProvider::skype: return "skype.icon";
    case MeetingLinkProvider::webex: return "webex.icon";
    case MeetingLinkProvider::zoom: return "zoom";
  }
  return "";
}

std::optional<MeetingLinkProvider> meetingLinkProvider(std::string_view link) {
  const auto url = Platform::URLComponents::parse(link);
  if (!url || !url->scheme()) return std::nullopt;
  const std::string scheme = Platform::Text::lowercased(*url->scheme());
  if (scheme != "http" && scheme != "https") return std::nullopt;
  // A URL without a host yields empty text, which matches no row.
  const std::string host = Platform::Text::lowercased(url->host().value_or(""));
  const std::string path = Platform::Text::lowercased(url->path().value_or(""));
  // The first matching row wins, and an empty pathPrefix accepts any path.
  const auto found = std::find_if(meetingLinkProviderHosts.begin(), meetingLinkProviderHosts.end(),
                                  [&](const MeetingLinkProviderHost& entry) {
                                    return isOnOrBelow(host, entry.host) && path.starts_with(entry.pathPrefix);
                                  });
  if (found == meetingLinkProviderHosts.end()) return std::nullopt;
  return found->provider;
}

// The markers are lower case, so lowering the text alone makes the search ignore case.
bool mentionsMeetingLinkProvider(std::string_view text) {
  const std::string lowered = Platform::Text::lowercased(text);
  return std::any_of(meetingLinkProviderHosts.begin(), meetingLinkProviderHosts.end(),
                     [&](const MeetingLinkProviderHost& entry) { return lowered.find(entry.marker) != std::string::npos; });
}

}  // namespace Vorna
