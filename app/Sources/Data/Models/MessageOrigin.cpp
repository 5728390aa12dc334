/*
 * Converts message origins to their raw texts and back, the reverse comparing against rawValue so
 * that each spelling is written once.
 */
#include "app/Sources/Data/Models/MessageOrigin.hpp"

namespace Vorna {

std::string_view rawValue(MessageOrigin origin) {
  switch (origin) {
    case MessageOrigin::user: return "user";
    case MessageOrigin::assistant: return "assistant";
    case MessageOrigin::followUp: return "followUp";
  }
  return "user";
}

std::optional<MessageOrigin> messageOriginFromRawValue(std::string_view text) {
  // A new case must join this list, or its text reads back as nothing.
  for (const MessageOrigin origin : {MessageOrigin::user, MessageOrigin::assistant, MessageOrigin::followUp}) {
    if (rawValue(origin) == text) return origin;
  }
  return std::nullopt;
}

}  // namespace Vorna
