#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/AIChatThread.hpp"
#include "platform/Cloud/Value.hpp"

namespace Vorna {

// The user's document of "aiChats" (document id the user id): "id", "userID", "messages" (each
// "id", "text", "isFromUser", "date", "origin" when set, "isEncrypted"), "summary" when set,
// "createdAt", "updatedAt", "isEncrypted" and "clearedAt" when the conversation was deleted. The summary and each message's text are sealed.
struct AIChatDocument {
  struct Message {
    std::string id;
    std::string text;
    bool isFromUser = false;
    Platform::Date date;
    std::optional<std::string> origin;
    bool isEncrypted = false;
  };

  std::string id;
  std::string userID;
  std::vector<Message> messages;
  std::optional<std::string> summary;
  Platform::Date createdAt;
  Platform::Date updatedAt;
  bool isEncrypted = false;
  std::optional<Platform::Date> clearedAt;

  static AIChatDocument of(const AIChatThread& thread, const std::string& userID);
  // The thread under `threadID`: a message id that is no UUID gets a fresh one, an unknown origin none.
  AIChatThread thread(Platform::UUID threadID) const;

  Platform::Cloud::Map encode() const;
  static AIChatDocument decode(const Platform::Cloud::Map& fields);

  void encryptFields(const std::string& code);
  void decryptFields(const std::string& code);

  // A safe estimate of the encoded size, above the real one.
  std::size_t estimatedBytes() const;
};

}  // namespace Vorna
