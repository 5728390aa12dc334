#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace ZelCore {

// A label the user attaches to tasks. Two tags are equal when they look the same (name and colour);
// collections still key them by `id`.
struct UserTag {
  std::string id;
  std::string name;
  std::string color;  // hex text
  Platform::Date createdAt;
  std::optional<Platform::Date> updatedAt;

  UserTag(std::string tagID, std::string tagName, std::string hexColor, Platform::Date creationDate)
      : id(std::move(tagID)), name(std::move(tagName)), color(std::move(hexColor)), createdAt(creationDate) {}

  bool operator==(const UserTag& other) const { return name == other.name && color == other.color; }

  // Keys "id", "name", "color", "createdAt" and, when present, "updatedAt".
  Platform::Json toJson() const;
  static UserTag decode(const Platform::Json& json);
};

}  // namespace ZelCore

// Agrees with equality: name and colour only.
template <>
struct std::hash<ZelCore::UserTag> {
  std::size_t operator()(const ZelCore::UserTag& tag) const noexcept;
};
