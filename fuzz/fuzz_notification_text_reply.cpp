// Any reply of the language model to a morning or a nudge prompt: nothing crashes; a text comes
// back only with both fields non-empty after trimming, and only for a reply that is one JSON object.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Sources/Intelligence/EventNudgeTextParser.hpp"
#include "app/Sources/Intelligence/MorningOverviewNotificationTextParser.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/Text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Vorna::Fuzz::check;
  const auto reply = Vorna::Fuzz::text(data, size);
  const auto nudge = Vorna::EventNudgeTextParser::parse(reply);
  const auto morning = Vorna::MorningOverviewNotificationTextParser::parse(reply);
  check(nudge == morning, "both parsers read a reply alike");
  if (nudge) {
    check(!nudge->title.empty() && !nudge->body.empty(), "both fields are non-empty");
    check(Platform::Text::trimmingWhitespaceAndNewlines(nudge->title) == nudge->title &&
              Platform::Text::trimmingWhitespaceAndNewlines(nudge->body) == nudge->body,
          "both fields are trimmed");
    const auto json = Platform::Json::parse(reply, nullptr, false);
    check(!json.is_discarded() && json.is_object(), "the reply is one JSON object");
  }
  return 0;
}
