/*
 * Writes an attachment to a JSON object, reads it back and hashes it. The kind travels as text:
 * toJson takes it from rawValue, and decode turns it back through attachmentKindFromRawValue,
 * which searches the same table. Decoding builds a local attachment field by field and throws at
 * the first bad one, so a caller gets a whole attachment or an error.
 */
#include "core/Sources/Models/Attachment.hpp"

#include "core/Sources/Utils/Hashing.hpp"
#include "platform/Base/Json.hpp"

namespace ZelCore {

std::string_view rawValue(AttachmentKind kind) {
  switch (kind) {
    case AttachmentKind::link:
      return "link";
    case AttachmentKind::image:
      return "image";
    case AttachmentKind::file:
      return "file";
  }
  // Reached only by a value outside the enumerators, such as a cast integer; it is then written as
  // a link.
  return "link";
}

// Compares against rawValue, so the spellings live in one place. A new kind must join this list
// too, or its text would be written but refused on reading. Matching is exact: "Image" gives
// nothing.
std::optional<AttachmentKind> attachmentKindFromRawValue(std::string_view text) {
  for (const AttachmentKind kind : {AttachmentKind::link, AttachmentKind::image, AttachmentKind::file}) {
    if (rawValue(kind) == text) {
      return kind;
    }
  }
  return std::nullopt;
}

Platform::Json Attachment::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["id"] = id;
  json["kind"] = std::string(rawValue(kind));
  json["name"] = name;
  json["url"] = url;
  if (fileName) json["fileName"] = *fileName;
  if (fileSize) json["fileSize"] = *fileSize;
  if (mimeType) json["mimeType"] = *mimeType;
  json["createdAt"] = Platform::toJson(createdAt);
  return json;
}

Attachment Attachment::decode(const Platform::Json& json) {
  Attachment attachment;
  attachment.id = Platform::require<std::string>(json, "id");
  const std::string kindText = Platform::require<std::string>(json, "kind");
  const auto kind = attachmentKindFromRawValue(kindText);
  if (!kind) {
    throw Platform::JsonError(Platform::JsonError::Kind::wrongType, "kind",
                              "\"" + kindText + "\" is no attachment kind");
  }
  attachment.kind = *kind;
  attachment.name = Platform::require<std::string>(json, "name");
  attachment.url = Platform::require<std::string>(json, "url");
  attachment.fileName = Platform::optional<std::string>(json, "fileName");
  attachment.fileSize = Platform::optional<std::int64_t>(json, "fileSize");
  attachment.mimeType = Platform::optional<std::string>(json, "mimeType");
  attachment.createdAt = Platform::require<Platform::Date>(json, "createdAt");
  return attachment;
}

}  // namespace ZelCore

std::size_t std::hash<ZelCore::Attachment>::operator()(
    const ZelCore::Attachment& attachment) const noexcept {
  // Covers the same eight fields as the defaulted equality, so equal attachments hash alike.
  std::size_t seed = 0;
  ZelCore::hashCombine(seed, attachment.id);
  ZelCore::hashCombine(seed, attachment.kind);
  ZelCore::hashCombine(seed, attachment.name);
  ZelCore::hashCombine(seed, attachment.url);
  ZelCore::hashCombine(seed, attachment.fileName);
  ZelCore::hashCombine(seed, attachment.fileSize);
  ZelCore::hashCombine(seed, attachment.mimeType);
  ZelCore::hashCombine(seed, attachment.createdAt);
  return seed;
}
