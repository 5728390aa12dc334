#pragma once

// The video-call services the program recognises, with the one table of the hosts their meeting
// links live on. The calendar's link finder and the event editor's link row both read it.

#include <array>
#include <optional>
#include <string_view>

namespace Vorna {

// In matching order.
enum class MeetingLinkProvider { discord, faceTime, googleMeet, microsoftTeams, skype, webex, zoom };

struct MeetingLinkProviderHost {
  MeetingLinkProvider provider;
  std::string_view host;        // lower case; a link on this host or a subdomain of it
  std::string_view pathPrefix;  // where the host also serves other pages: the meeting path
  std::string_view marker;      // how a text mentions the service
};

inline constexpr std::array<MeetingLinkProviderHost, 10> meetingLinkProviderHosts{{
    {MeetingLinkProvider::discord, "discord.com", "", "discord.com"},
    {MeetingLinkProvider::discord, "discord.gg", "", "discord.gg"},
    {MeetingLinkProvider::faceTime, "facetime.apple.com", "/join", "facetime.apple.com/join"},
    {MeetingLinkProvider::googleMeet, "meet.google.com", "", "meet.google.com"},
    {MeetingLinkProvider::microsoftTeams, "teams.live.com", "", "teams.live.com"},
    {MeetingLinkProvider::microsoftTeams, "teams.microsoft.com", "", "teams.microsoft.com"},
    {MeetingLinkProvider::skype, "join.skype.com", "", "join.skype.com"},
    {MeetingLinkProvider::webex, "webex.com", "/meet", "webex.com/meet"},
    {MeetingLinkProvider::webex, "webex.com", "", "webex.com"},
    {MeetingLinkProvider::zoom, "zoom.us", "", "zoom.us"},
}};

// The service's name as shown, verbatim ("Google Meet").
std::string_view providerName(MeetingLinkProvider provider);
// The service's image in the app's assets ("zoom", "google.meet").
std::string_view iconName(MeetingLinkProvider provider);

// The service of a link that Join may open: an absolute http or https URL whose host (lower-cased)
// is a service's host or below it, under the service's path where it has one. A link of another
// site that names a service in its path or query is none.
std::optional<MeetingLinkProvider> meetingLinkProvider(std::string_view link);

// Whether the text names a service anywhere (lower-cased substring test of the markers).
bool mentionsMeetingLinkProvider(std::string_view text);

}  // namespace Vorna
