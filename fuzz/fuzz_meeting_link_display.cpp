// Any text as a meeting link, as invitations bring them. Showing it never crashes; a link that is
// shown as a service's is http or https and parses; its second line is the whole link exactly when
// the info says so, and a placeholder's pending text appears only with the pending flag.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Planner/EventEditor/MeetingLinkDisplayInfo.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Base/URLComponents.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Vorna::loadEnglishStrings();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Vorna::Fuzz::check;
  using Vorna::MeetingLinkDisplayInfo;
  const std::string_view link = Vorna::Fuzz::text(data, size);
  for (const bool pending : {false, true}) {
    const auto info = MeetingLinkDisplayInfo::make(link, pending);
    check(info.has_value() == MeetingLinkDisplayInfo::detectProvider(link).has_value(),
          "a link is shown exactly when its service is recognised");
    if (!info) continue;
    const auto url = Platform::URLComponents::parse(link);
    check(url.has_value(), "a shown link parses");
    const std::string scheme = Platform::Text::lowercased(url->scheme().value_or(""));
    check(scheme == "http" || scheme == "https", "a shown link is http or https");
    check(info->url == link, "the info keeps the link");
    check(info->showsFullLink == (info->secondaryText == link), "showsFullLink says whether the line is the link");
    check(!info->providerName.empty() && !info->iconName.empty(), "a service has a name and an icon");
    if (!pending || !MeetingLinkDisplayInfo::isPendingMeetPlaceholder(link)) {
      check(info->secondaryText == MeetingLinkDisplayInfo::make(link, false)->secondaryText,
            "only a pending placeholder changes the second line");
    }
  }
  return 0;
}
