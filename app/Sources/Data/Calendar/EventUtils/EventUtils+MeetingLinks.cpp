/*
 * Finds the link that joins an event's call and writes it into notes. conferenceURL goes through
 * the structured fields of a Google event first and falls back to videoCallURL, which scans free
 * text. A structured link only has to parse as a URL, while one in free text must also belong to a
 * known meeting service. notesWithVideoCallLine goes the other way, from a link to text.
 */
#include <algorithm>
#include <string_view>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Models/MeetingLinkProvider.hpp"
#include "core/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/LinkDetector.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Base/URLComponents.hpp"
#include "platform/GoogleApi/Event.hpp"

namespace Vorna::EventUtils {

namespace {

// A link Join may open: http or https on a service's host (or a subdomain of it), under the
// service's path where it has one. A redirect elsewhere whose query names a service is not one.
bool isMeetingLink(std::string_view link) { return meetingLinkProvider(link).has_value(); }

bool parsesAsURL(std::string_view text) { return !text.empty() && Platform::URLComponents::parse(text).has_value(); }

// An absent key, a null and a value of another type all give nullopt, so callers treat a malformed
// field like a missing one.
std::optional<std::string> stringMember(const Platform::Json& object, std::string_view key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

std::optional<std::string> videoCallURL(std::optional<std::string_view> text) {
  if (!text || text->empty()) return std::nullopt;
  for (const std::string& link : Platform::detectLinks(*text)) {
    // A link that fails either check does not end the search: a document link ahead of the meeting
    // link is passed over.
    if (mentionsMeetingLinkProvider(link) && isMeetingLink(link)) return link;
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
        // A video entry without a usable uri does not end the search: control falls through to the
        // first entry of whatever type, then to the hangout link and the texts.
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
  // The bound is <= so that the empty piece after a final newline is visited too. When no newline
  // is left, end is notes.size() and start moves past it, which ends the loop.
  while (start <= notes.size()) {
    const auto end = std::min(notes.find('\n', start), notes.size());
    const std::string_view line = notes.substr(start, end - start);
    if (!mentionsMeetingLinkProvider(line)) {
      if (!first) kept += '\n';
      kept += line;
      first = false;
    }
    start = end + 1;
  }
  std::string body = Platform::Text::trimmingWhitespaceAndNewlines(kept);
  if (!link) return body;
  const std::string label =
      ZelCore::LocalizedStringKey("event_editor.video_call.label").localizedText().value_or("Video call:");
  const std::string line = label + " " + *link;
  return body.empty() ? line : body + "\n" + line;
}

}  // namespace Vorna::EventUtils
