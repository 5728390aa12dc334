#pragma once

#include <optional>
#include <string_view>

#include "app/Sources/Intelligence/NotificationTextReply.hpp"

namespace Vorna {

// The personalised title and body of one morning overview: both trimmed and non-empty.
using MorningOverviewNotificationText = NotificationTextReply;

// Reads the model's reply to a morning prompt: exactly {"title": …, "body": …}, else nothing.
namespace MorningOverviewNotificationTextParser {
inline std::optional<MorningOverviewNotificationText> parse(std::string_view reply) {
  return NotificationTextReply::parse(reply);
}
}  // namespace MorningOverviewNotificationTextParser

}  // namespace Vorna
