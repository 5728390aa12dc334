#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace ZelCore {

enum class AttachmentKind { link, image, file };

// "link", "image", "file".
std::string_view rawValue(AttachmentKind kind);
std::optional<AttachmentKind> attachmentKindFromRawValue(std::string_view text);

// A link, image or file attached to a task. A link's name and url are sealed with the task; of an
// image or file only the name is.
struct Attachment {
  std::string id;
  AttachmentKind kind = AttachmentKind::link;
  std::string name;
  std::string url;
  std::optional<std::string> fileName;
  std::optional<std::int64_t> fileSize;
  std::optional<std::string> mimeType;
  Platform::Date createdAt;

  bool operator==(const Attachment&) const = default;

  // Keys in field order; the three optional ones only when present.
  Platform::Json toJson() const;
  static Attachment decode(const Platform::Json& json);
};

}  // namespace ZelCore

template <>
struct std::hash<ZelCore::Attachment> {
  std::size_t operator()(const ZelCore::Attachment& attachment) const noexcept;
};
