/*
 * Carries a tag between the app's model and the field map of its cloud document. Outgoing, of
 * builds the document, encryptFields seals the name and encode writes the map; incoming, decode,
 * decryptFields and tag undo this in reverse. isEncrypted records which form the name is in and is
 * stored with it, so the two must change together.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/TagDocument.hpp"

#include "core/Sources/Utils/CryptoUtils.hpp"
#include "platform/Cloud/FieldReaders.hpp"

namespace Vorna {

using Platform::Cloud::readField;
using Platform::Cloud::readOptionalField;
using Platform::Cloud::Timestamp;

TagDocument TagDocument::of(const ZelCore::UserTag& tag) {
  // The owner's id starts empty and encode writes it as it stands, so it has to be set before an
  // upload.
  return {tag.id, "", tag.name, tag.color, tag.createdAt, tag.updatedAt, false};
}

// The flag is not carried over: called on a sealed document, this yields a tag whose name is still
// ciphertext.
ZelCore::UserTag TagDocument::tag() const {
  ZelCore::UserTag tag(id, name, color, createdAt);
  tag.updatedAt = updatedAt;
  return tag;
}

Platform::Cloud::Map TagDocument::encode() const {
  Platform::Cloud::Map fields{{"id", id},
                              {"userID", userID},
                              {"name", name},
                              {"color", color},
                              {"createdAt", Timestamp::fromDate(createdAt)},
                              {"isEncrypted", isEncrypted}};
  if (updatedAt) fields.emplace("updatedAt", Timestamp::fromDate(*updatedAt));
  return fields;
}

TagDocument TagDocument::decode(const Platform::Cloud::Map& fields) {
  TagDocument document;
  document.id = readField<std::string>(fields, "id");
  document.userID = readField<std::string>(fields, "userID");
  document.name = readField<std::string>(fields, "name");
  document.color = readField<std::string>(fields, "color");
  document.createdAt = readField<Timestamp>(fields, "createdAt").date();
  if (const auto updated = readOptionalField<Timestamp>(fields, "updatedAt")) document.updatedAt = updated->date();
  document.isEncrypted = readField<bool>(fields, "isEncrypted");
  return document;
}

void TagDocument::encryptFields(const std::string& code) {
  if (isEncrypted) return;
  // If encryption throws, neither the name nor the flag has changed.
  name = ZelCore::CryptoUtils::encryptString(name, code);
  isEncrypted = true;
}

void TagDocument::decryptFields(const std::string& code) {
  if (!isEncrypted) return;
  name = ZelCore::CryptoUtils::decryptString(name, code);
  isEncrypted = false;
}

}  // namespace Vorna
