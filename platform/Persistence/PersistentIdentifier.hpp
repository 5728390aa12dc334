#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace Platform {

// The identity of a record object. A record that belongs to a store is identified by the store and
// its row, so two fetches of the same stored record give equal identities, and so does a record
// inserted and later fetched. A record made outside any store (built from a value, decoded from
// JSON) has an identity of its own that equals no other, whatever its `id` text; copies of a record
// share its identity.
struct PersistentIdentifier {
  std::uint64_t storeIdentifier = 0;  // 0: belongs to no store
  std::string_view entityName;        // the entity's literal name; empty for detached records
  std::int64_t primaryKey = 0;        // the row, or a process-unique number when detached

  // A fresh identity for a record that belongs to no store.
  static PersistentIdentifier makeDetached();

  bool isStored() const { return storeIdentifier != 0; }

  bool operator==(const PersistentIdentifier& other) const {
    return storeIdentifier == other.storeIdentifier && primaryKey == other.primaryKey &&
           entityName == other.entityName;
  }
};

}  // namespace Platform

template <>
struct std::hash<Platform::PersistentIdentifier> {
  std::size_t operator()(const Platform::PersistentIdentifier& identity) const noexcept;
};
