/*
 * Names, writes and reads the markers that record a deletion.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/DeletionDocument.hpp"

#include "platform/Cloud/FieldReaders.hpp"

namespace Vorna {

using Platform::Cloud::readField;
using Platform::Cloud::Timestamp;

// Kind "task" and id "42" give "task-42". The kind keeps equal ids of two kinds apart, and a
// repeated deletion gets the same name.
std::string DeletionDocument::documentID(std::string_view kind, std::string_view id) {
  return std::string(kind) + "-" + std::string(id);
}

Platform::Cloud::Map DeletionDocument::encode(const std::string& userID) const {
  // The owner comes from the caller, since the struct does not hold it; `decode` does not read it
  // back.
  return {{"id", id}, {"kind", kind}, {"userID", userID}, {"deletedAt", Timestamp::fromDate(deletedAt)}};
}

DeletionDocument DeletionDocument::decode(const Platform::Cloud::Map& fields) {
  DeletionDocument document;
  document.id = readField<std::string>(fields, "id");
  document.kind = readField<std::string>(fields, "kind");
  document.deletedAt = readField<Timestamp>(fields, "deletedAt").date();
  return document;
}

}  // namespace Vorna
