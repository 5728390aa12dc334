#include <algorithm>
#include <array>
#include <string_view>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/LinkDetector.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Base/URLComponents.hpp"
#include "platform/GoogleApi/Event.hpp"

namespace Vorna::EventUtils {

namespace {

// The video-call services: the host a meeting link of each lives on (or below), the path such a
// link begins with where the host also serves other pages, and the marker by which a text
// mentions the service.
struct VideoCallService {
  std::string_view host;
  std::string_view pathPrefix;
  std::string_view marker;
};
constexpr std::array<VideoCallService, 10> videoCallServices{{
    {"meet.google.com", "", "meet.google.com"},
    {"zoom.us", "", "zoom.us"},
    {"teams.live.com", "", "teams.live.com"},
    {"teams.microsoft.com", "", "teams.microsoft.com"},
    {"webex.com", "/meet", "webex.com/meet"},
    {"webex.com", "", "webex.com"},
    {"discord.com", "", "discord.com"},
    {"discord.gg", "", "discord.gg"},
    {"join.skype.com", "", "join.skype.com"},
    {"facetime.apple.com", "/join", "facetime.apple.com/join"},
}};

bool mentionsVideoCallService(std::string_view text) {
  const std::string lowered = Platform::Text::lowercased(text);
  return std::any_of(videoCallServices.begin(), videoCallServices.end(), [&](const VideoCallService& service) {
    return lowered.find(service.marker) != std::string::npos;
  });
}

bool isOnOrBelow(std::string_view host, std::string_view serviceHost) {
  if (host == serviceHost) return true;
  return host.size() > serviceHost.size() && host.ends_with(serviceHost) &&
         host[host.size() - serviceHost.size() - 1] == '.';
}

// A link Join may open: http or https on a service's host (or a subdomain of it), under the
// service's path where it has one. A redirect elsewhere whose query names a service is not one.
bool isMeetingLink(std::string_view link) {
  const auto url = Platform::URLComponents::parse(link);
  if (!url || !url->scheme()) return false;
  const std::string scheme = Platform::Text::lowercased(*url->scheme());
  if (scheme != "http" && scheme != "https") return false;
  const std::string host = Platform::Text::lowercased(url->host().value_or(""));
  const std::string path = Platform::Text::lowercased(url->path().value_or(""));
  return std::any_of(videoCallServices.begin(), videoCallServices.end(), [&](const VideoCallService& service) {
    return isOnOrBelow(host, service.host) && path.starts_with(service.pathPrefix);
  });
}

bool parsesAsURL(std::string_view text) { return !text.empty() && Platform::URLComponents::parse(text).has_value(); }

std::optional<std::string> stringMember(const Platform::Json& object, std::string_view key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

std::optional<std::string> videoCallURL(std::optional<std::string_view> text) {
  if (!text || text->empty()) return std::nullopt;
  for (const std::string& link : Platform::detectLinks(*text)) {
    if (mentionsVideoCallService(link) && isMeetingLink(link)) return link;
  }
  return std::nullopt;
}

std::optional<std::string> conferenceURL(const Platform::GoogleApi::Event& event) {
  if (const Platform::Json* conference = event.conferenceData(); conference && conference->is_object()) {
    const auto points = conference->find("entryPoints");
    if (points != conference->end() && points->is_array() && !points->empty()) {
      const auto video = std::find_if(points->begin(), points->end(), [](const Platform::Json& point) {
        if (!point.is_object()) return false;
        const auto type = stringMember(point, "entryPointType");
        return type && Platform::Text::lowercased(*type) == "video";
      });
      if (video != points->end()) {
        if (auto uri = stringMember(*video, "uri"); uri && parsesAsURL(*uri)) return uri;
      }
      if (const Platform::Json& first = points->front(); first.is_object()) {
        if (auto uri = stringMember(first, "uri"); uri && parsesAsURL(*uri)) return uri;
      }
    }
  }
  if (auto hangout = event.hangoutLink();
      hangout && parsesAsURL(*hangout) && !Platform::Text::trimmingWhitespaceAndNewlines(*hangout).empty()) {
    return hangout;
  }
  if (auto inLocation = videoCallURL(event.location())) return inLocation;
  return videoCallURL(event.description());
}

std::string notesWithVideoCallLine(std::string_view notes, const std::optional<std::string>& link) {
  std::string kept;
  bool first = true;
  std::size_t start = 0;
  while (start <= notes.size()) {
    const auto end = std::min(notes.find('\n', start), notes.size());
    const std::string_view line = notes.substr(start, end - start);
    if (!mentionsVideoCallService(line)) {
      if (!first) kept += '\n';
      kept += line;
      first = false;
    }
    start = end + 1;
  }
  std::string body = Platform::Text::trimmingWhitespaceAndNewlines(kept);
  if (!link) return body;
  const std::string label = LocalizedStringKey("event_editor.video_call.label").localizedText().value_or("Video call:");
  const std::string line = label + " " + *link;
  return body.empty() ? line : body + "\n" + line;
}

}  // namespace Vorna::EventUtils
