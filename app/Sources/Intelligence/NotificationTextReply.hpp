#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Vorna {

// The title and body a language model was asked to write, read from its whole reply.
struct NotificationTextReply {
  std::string title;
  std::string body;

  bool operator==(const NotificationTextReply&) const = default;

  // The reply must be exactly one JSON object with the string members "title" and "body"
  // (white space around it aside; a code fence or a sentence fails it); both are trimmed and must
  // then be non-empty. None otherwise. Logs nothing.
  static std::optional<NotificationTextReply> parse(std::string_view reply);
};

}  // namespace Vorna
