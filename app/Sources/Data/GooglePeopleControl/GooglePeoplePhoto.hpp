#pragma once

#include <optional>
#include <string>

namespace Vorna {

// One photo of a person as the People API lists it.
struct GooglePeoplePhoto {
  std::optional<bool> isDefault;  // "default": the placeholder Google draws for people without one
  std::optional<std::string> urlString;

  bool operator==(const GooglePeoplePhoto&) const = default;
};

}  // namespace Vorna
