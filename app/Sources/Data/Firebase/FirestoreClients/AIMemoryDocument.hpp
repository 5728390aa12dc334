#pragma once

#include <string>

#include "platform/Base/Date.hpp"
#include "platform/Cloud/Value.hpp"

namespace Vorna {

// A document of "aiMemories": "id" and "userID" (the user id), "content" (sealed), "createdAt" and
// "updatedAt" (timestamps) and "isEncrypted", every key written and required.
struct AIMemoryDocument {
  std::string id;
  std::string userID;
  std::string content;
  Platform::Date createdAt;
  Platform::Date updatedAt;
  bool isEncrypted = false;

  Platform::Cloud::Map encode() const;
  static AIMemoryDocument decode(const Platform::Cloud::Map& fields);
  void encrypt(const std::string& code);
  void decrypt(const std::string& code);
};

}  // namespace Vorna
