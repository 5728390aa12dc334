/*
 * Converts the assistant's memory record to and from a cloud field map, and seals or opens its
 * text in place. For a save, encrypt comes before encode; after a read, decode comes before
 * decrypt.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/AIMemoryDocument.hpp"

#include "core/Sources/Utils/CryptoUtils.hpp"
#include "platform/Cloud/FieldReaders.hpp"

namespace Vorna {

using Platform::Cloud::readField;
using Platform::Cloud::Timestamp;

Platform::Cloud::Map AIMemoryDocument::encode() const {
  return {{"id", id},
          {"userID", userID},
          {"content", content},
          {"createdAt", Timestamp::fromDate(createdAt)},
          {"updatedAt", Timestamp::fromDate(updatedAt)},
          {"isEncrypted", isEncrypted}};
}

AIMemoryDocument AIMemoryDocument::decode(const Platform::Cloud::Map& fields) {
  return {readField<std::string>(fields, "id"),          readField<std::string>(fields, "userID"),
          readField<std::string>(fields, "content"),     readField<Timestamp>(fields, "createdAt").date(),
          readField<Timestamp>(fields, "updatedAt").date(), readField<bool>(fields, "isEncrypted")};
}

// The flag makes a second call harmless: text already sealed is not sealed again. It changes only
// after encryptString has returned, so if that throws, the content and the flag still agree.
void AIMemoryDocument::encrypt(const std::string& code) {
  if (isEncrypted) return;
  content = ZelCore::CryptoUtils::encryptString(content, code);
  isEncrypted = true;
}

void AIMemoryDocument::decrypt(const std::string& code) {
  if (!isEncrypted) return;
  content = ZelCore::CryptoUtils::decryptString(content, code);
  isEncrypted = false;
}

}  // namespace Vorna
