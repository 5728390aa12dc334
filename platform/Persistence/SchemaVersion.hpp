#pragma once

#include <compare>
#include <string>

namespace Platform {

// A schema's version, major.minor.patch; recorded in the store file so that a store written by
// another version is told apart.
struct SchemaVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;

  constexpr bool operator==(const SchemaVersion&) const = default;
  constexpr auto operator<=>(const SchemaVersion&) const = default;

  std::string text() const;  // "1.0.0"
};

}  // namespace Platform
