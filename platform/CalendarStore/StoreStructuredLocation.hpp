#pragma once

#include <optional>
#include <string>

namespace Platform {

struct GeoLocation {
  double latitude = 0;
  double longitude = 0;

  bool operator==(const GeoLocation&) const = default;
};

// A place: its text and, when the file has them, its coordinates.
struct StoreStructuredLocation {
  std::string title;
  std::optional<GeoLocation> geoLocation;
  double radius = 0;

  bool operator==(const StoreStructuredLocation&) const = default;
};

}  // namespace Platform
