#pragma once

#include <string>

#include "core/Sources/Models/UserTag.hpp"
#include "platform/Cloud/Value.hpp"

namespace Vorna {

// A document of "tags": "id", "userID", "name" (sealed in every upload), "color", "createdAt",
// "updatedAt" (only when set) and "isEncrypted". Reading needs every key but "updatedAt".
struct TagDocument {
  std::string id;
  std::string userID;
  std::string name;
  std::string color;
  Platform::Date createdAt;
  std::optional<Platform::Date> updatedAt;
  bool isEncrypted = false;

  static TagDocument of(const ZelCore::UserTag& tag);
  ZelCore::UserTag tag() const;

  Platform::Cloud::Map encode() const;
  static TagDocument decode(const Platform::Cloud::Map& fields);

  // Seals or opens `name` with the recovery code; each acts only on the form it expects.
  void encryptFields(const std::string& code);
  void decryptFields(const std::string& code);
};

}  // namespace Vorna
