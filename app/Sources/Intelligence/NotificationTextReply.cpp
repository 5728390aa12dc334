/*
 * Turns a model's raw reply into a title and body, or none as soon as one check fails.
 */
#include "app/Sources/Intelligence/NotificationTextReply.hpp"

#include "platform/Base/Json.hpp"
#include "platform/Base/Text.hpp"

namespace Vorna {

std::optional<NotificationTextReply> NotificationTextReply::parse(std::string_view reply) {
  // With exceptions turned off, malformed text yields a discarded value, tested next.
  const Platform::Json json = Platform::Json::parse(reply, nullptr, false);
  if (json.is_discarded() || !json.is_object())
    return std::nullopt;
  const auto title = json.find("title");
  const auto body = json.find("body");
  // The type tests must come before get_ref, which throws on a value that is not a string.
  if (title == json.end() || body == json.end() || !title->is_string() || !body->is_string())
    return std::nullopt;
  NotificationTextReply text{
      Platform::Text::trimmingWhitespaceAndNewlines(title->get_ref<const std::string&>()),
      Platform::Text::trimmingWhitespaceAndNewlines(body->get_ref<const std::string&>())};
  if (text.title.empty() || text.body.empty())
    return std::nullopt;
  return text;
}

}  // namespace Vorna
