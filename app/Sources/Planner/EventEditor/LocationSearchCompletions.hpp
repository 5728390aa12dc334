#pragma once

#include <string>

namespace Vorna {

// One place the location panel offers: its title and where it is (possibly empty). The id is new
// for each suggestion each time results arrive; it is the list's identity.
struct LocationSearchCompletions {
  std::string id;
  std::string title;
  std::string subTitle;

  bool operator==(const LocationSearchCompletions&) const = default;
};

}  // namespace Vorna
