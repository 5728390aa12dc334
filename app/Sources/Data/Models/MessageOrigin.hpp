#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace Vorna {

// Where a chat message came from.
enum class MessageOrigin {
  user,       // written by the user
  assistant,  // written by the assistant in the chat
  followUp,   // a proactive message first delivered as a notification, added when the user opened it
};

std::string_view rawValue(MessageOrigin origin);
// Exact, case-sensitive.
std::optional<MessageOrigin> messageOriginFromRawValue(std::string_view text);

}  // namespace Vorna

template <>
struct std::hash<Vorna::MessageOrigin> {
  std::size_t operator()(Vorna::MessageOrigin origin) const noexcept {
    return std::hash<std::string_view>{}(Vorna::rawValue(origin));
  }
};
