#pragma once

#include <optional>
#include <string>

#include "app/Sources/Data/Models/MessageOrigin.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"
#include "platform/Base/UUID.hpp"

namespace Vorna {

// One message of the assistant conversation.
struct AIChatMessage {
  Platform::UUID id;
  std::string text;  // may be empty: a streamed answer starts empty
  bool isFromUser = false;
  Platform::Date date;
  std::optional<MessageOrigin> origin;  // absent when the writer did not record it

  AIChatMessage(Platform::UUID messageID, std::string messageText, bool fromUser, Platform::Date created,
                std::optional<MessageOrigin> messageOrigin)
      : id(messageID), text(std::move(messageText)), isFromUser(fromUser), date(created), origin(messageOrigin) {}

  bool operator==(const AIChatMessage&) const = default;

  // Keys "id", "text", "isFromUser", "date" (all required) and "origin" (only when present; an
  // unknown origin text fails the message).
  Platform::Json toJson() const;
  static AIChatMessage decode(const Platform::Json& json);
};

}  // namespace Vorna
