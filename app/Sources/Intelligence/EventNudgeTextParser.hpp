#pragma once

#include <optional>
#include <string_view>

#include "app/Sources/Intelligence/NotificationTextReply.hpp"

namespace Vorna {

// The copy of one event nudge: both fields trimmed and non-empty.
using EventNudgeText = NotificationTextReply;

// Reads the model's reply to a nudge prompt: exactly {"title": …, "body": …}, else nothing.
namespace EventNudgeTextParser {
inline std::optional<EventNudgeText> parse(std::string_view reply) {
  return NotificationTextReply::parse(reply);
}
}  // namespace EventNudgeTextParser

}  // namespace Vorna
