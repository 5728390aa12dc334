// Free text as event locations, descriptions and notes carry it, invalid UTF-8 included. Every
// link the finder gives back parses as a URL; a video-call link found in the text is http or https
// on a meeting service's host (or below it); rewriting the notes with that link, or with none, and
// rewriting the result again gives the same text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/LinkDetector.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Base/URLComponents.hpp"

namespace {

using Vorna::Fuzz::check;

// The meeting services' hosts, written out again here rather than taken from the code checked.
constexpr std::string_view meetingHosts[] = {"meet.google.com", "zoom.us",    "teams.live.com", "teams.microsoft.com",
                                             "webex.com",       "discord.com", "discord.gg",    "join.skype.com",
                                             "facetime.apple.com"};

bool onMeetingHost(const Platform::URLComponents& url) {
  const std::string host = Platform::Text::lowercased(url.host().value_or(""));
  return std::any_of(std::begin(meetingHosts), std::end(meetingHosts), [&](std::string_view listed) {
    return host == listed || (host.size() > listed.size() && host.ends_with(listed) &&
                              host[host.size() - listed.size() - 1] == '.');
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Vorna::loadEnglishStrings();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Vorna;
  const std::string_view text = Fuzz::text(data, size);
  for (const auto& link : Platform::detectLinks(text)) {
    check(Platform::URLComponents::parse(link).has_value(), "every link found parses as a URL");
  }
  const auto found = EventUtils::videoCallURL(text);
  if (found) {
    const auto url = Platform::URLComponents::parse(*found);
    check(url.has_value(), "a video-call link parses");
    const std::string scheme = Platform::Text::lowercased(url->scheme().value_or(""));
    check(scheme == "http" || scheme == "https", "a video-call link is http or https");
    check(onMeetingHost(*url), "a video-call link is on a meeting service's host");
  }
  for (const auto& link : {found, std::optional<std::string>()}) {
    const std::string once = EventUtils::notesWithVideoCallLine(text, link);
    check(EventUtils::notesWithVideoCallLine(once, link) == once, "rewriting the notes again changes nothing");
  }
  return 0;
}
