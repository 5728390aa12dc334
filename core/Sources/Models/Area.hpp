#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Base/JsonFwd.hpp"

namespace ZelCore {

// A named, coloured group of projects. Fields in their fixed order (document keys, equality,
// hashing).
struct Area {
  // Every field but `hadChanges`, which a new area always has set.
  Area(std::string color, std::string userID, std::string icon, std::string id, std::int64_t index,
       bool isExpanded, bool isEncrypted, std::string title);

  std::string color;
  std::string userID;
  bool hadChanges = true;
  std::string icon;
  std::string id;
  std::int64_t index = 0;
  bool isExpanded = false;
  bool isEncrypted = false;
  std::string title;

  bool operator==(const Area&) const = default;

  // All nine keys, all required when reading.
  Platform::Json toJson() const;
  static Area decode(const Platform::Json& json);

  // Seal or open color, icon and title, all or nothing.
  void encryptFields(std::string_view passphrase);
  void decryptFields(std::string_view passphrase);
};

}  // namespace ZelCore

template <>
struct std::hash<ZelCore::Area> {
  std::size_t operator()(const ZelCore::Area& area) const noexcept;
};
