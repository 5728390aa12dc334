#pragma once

#include <string>

namespace Platform {

// One address or place offered for typed text: a name ("Café Central") and where it is
// ("Herrengasse 14, Vienna, Austria"), the latter possibly empty.
struct PlaceSuggestion {
  std::string title;
  std::string subtitle;

  bool operator==(const PlaceSuggestion&) const = default;
};

}  // namespace Platform
