/*
 * Converts the assistant's conversation between the local thread, a document struct and the field
 * map stored in the cloud. On the way up a thread passes through of(), encryptFields() and
 * encode(); on the way down through decode(), decryptFields() and thread(). The isEncrypted flags
 * on the document and on its messages record which form the texts are in, and the two crypto
 * methods rely on them. Neither thread() nor encode() looks at the flags to convert anything, so
 * the caller must open or seal the document first.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/AIChatDocument.hpp"

#include "core/Sources/Utils/CryptoUtils.hpp"
#include "platform/Base/JsonError.hpp"
#include "platform/Cloud/FieldReaders.hpp"

namespace Vorna {

using Platform::Cloud::Array;
using Platform::Cloud::Map;
using Platform::Cloud::readField;
using Platform::Cloud::readOptionalField;
using Platform::Cloud::Timestamp;

AIChatDocument AIChatDocument::of(const AIChatThread& thread, const std::string& userID) {
  // The fields are filled by position, so this line must follow the order of the struct's
  // declaration. The user id serves as both document id and owner, and the document starts
  // unsealed.
  AIChatDocument document{userID, userID, {}, thread.summary, thread.createdAt, thread.updatedAt, false, thread.clearedAt};
  document.messages.reserve(thread.messages.size());
  for (const auto& message : thread.messages) {
    std::optional<std::string> origin;
    if (message.origin) origin = std::string(rawValue(*message.origin));
    document.messages.push_back({message.id.uuidString(), message.text, message.isFromUser, message.date, origin, false});
  }
  return document;
}

AIChatThread AIChatDocument::thread(Platform::UUID threadID) const {
  std::vector<AIChatMessage> converted;
  converted.reserve(messages.size());
  for (const auto& message : messages) {
    // An id that does not parse costs the message its identity but not its text.
    const auto messageID = Platform::UUID::fromString(message.id).value_or(Platform::UUID());
    std::optional<MessageOrigin> origin;
    if (message.origin) origin = messageOriginFromRawValue(*message.origin);
    converted.emplace_back(messageID, message.text, message.isFromUser, message.date, origin);
  }
  AIChatThread made(threadID, std::move(converted), summary, createdAt, updatedAt);
  made.clearedAt = clearedAt;
  return made;
}

Map AIChatDocument::encode() const {
  Array list;
  list.reserve(messages.size());
  for (const auto& message : messages) {
    Map fields{{"id", message.id},
               {"text", message.text},
               {"isFromUser", message.isFromUser},
               {"date", Timestamp::fromDate(message.date)},
               {"isEncrypted", message.isEncrypted}};
    // Absent optional values are left out of the map instead of being stored as null, which
    // matches the optional reads in decode().
    if (message.origin) fields.emplace("origin", *message.origin);
    list.emplace_back(std::move(fields));
  }
  Map fields{{"id", id},
             {"userID", userID},
             {"messages", std::move(list)},
             {"createdAt", Timestamp::fromDate(createdAt)},
             {"updatedAt", Timestamp::fromDate(updatedAt)},
             {"isEncrypted", isEncrypted}};
  // In a merging write, a field missing from this map keeps its old cloud value. A save that has
  // to clear the summary must therefore name it for deletion as well.
  if (summary) fields.emplace("summary", *summary);
  if (clearedAt) fields.emplace("clearedAt", Timestamp::fromDate(*clearedAt));
  return fields;
}

AIChatDocument AIChatDocument::decode(const Map& fields) {
  AIChatDocument document;
  document.id = readField<std::string>(fields, "id");
  document.userID = readField<std::string>(fields, "userID");
  for (const auto& element : readField<Array>(fields, "messages")) {
    const Map* message = element.get<Map>();
    // One element that is not a map fails the whole decode, so a caller never takes a conversation
    // with silently missing messages for the full one.
    if (!message) throw Platform::JsonError(Platform::JsonError::Kind::wrongType, "messages");
    document.messages.push_back({readField<std::string>(*message, "id"), readField<std::string>(*message, "text"),
                                 readField<bool>(*message, "isFromUser"), readField<Timestamp>(*message, "date").date(),
                                 readOptionalField<std::string>(*message, "origin"),
                                 readField<bool>(*message, "isEncrypted")});
  }
  document.summary = readOptionalField<std::string>(fields, "summary");
  document.createdAt = readField<Timestamp>(fields, "createdAt").date();
  document.updatedAt = readField<Timestamp>(fields, "updatedAt").date();
  document.isEncrypted = readField<bool>(fields, "isEncrypted");
  if (const auto cleared = readOptionalField<Timestamp>(fields, "clearedAt")) document.clearedAt = cleared->date();
  return document;
}

void AIChatDocument::encryptFields(const std::string& code) {
  // A second call changes nothing, so texts are not sealed twice.
  if (isEncrypted) return;
  // The work is done on a copy that replaces this document at the end. If a call throws halfway,
  // the document keeps its old texts together with flags that still describe them.
  AIChatDocument sealed = *this;
  if (sealed.summary) sealed.summary = ZelCore::CryptoUtils::encryptString(*sealed.summary, code);
  for (auto& message : sealed.messages) {
    // Messages carry their own flag, so one that is already sealed passes through unchanged.
    if (message.isEncrypted) continue;
    message.text = ZelCore::CryptoUtils::encryptString(message.text, code);
    message.isEncrypted = true;
  }
  sealed.isEncrypted = true;
  *this = std::move(sealed);
}

void AIChatDocument::decryptFields(const std::string& code) {
  if (!isEncrypted) return;
  // As in sealing, a failure partway leaves this document as it was, still marked as sealed.
  AIChatDocument opened = *this;
  if (opened.summary) opened.summary = ZelCore::CryptoUtils::decryptString(*opened.summary, code);
  for (auto& message : opened.messages) {
    // A message stored in the open inside a sealed document keeps its text; decrypting it would
    // treat plain words as sealed data.
    if (!message.isEncrypted) continue;
    message.text = ZelCore::CryptoUtils::decryptString(message.text, code);
    message.isEncrypted = false;
  }
  opened.isEncrypted = false;
  *this = std::move(opened);
}

// Counts the texts in their present form, so the upload limit has to be checked after
// encryptFields(), when the sealed lengths are known.
std::size_t AIChatDocument::estimatedBytes() const {
  // Keys, tags, lengths and timestamps of a message stay well below 160 bytes besides its texts.
  std::size_t bytes = 512 + id.size() + userID.size() + summary.value_or("").size();
  // With a 28-byte user id and no summary the base is 512 + 28 + 28 = 568. A message with a
  // 36-byte id, 100 bytes of text and no origin adds 160 + 36 + 100 = 296, which makes 864.
  for (const auto& message : messages) bytes += 160 + message.id.size() + message.text.size() + message.origin.value_or("").size();
  return bytes;
}

}  // namespace Vorna
