#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class GooglePeopleControl;

// One control for the process; a fresh one per read in tests and previews, whose searches find
// nobody.
struct GooglePeopleControlProvider {
  using Value = std::shared_ptr<GooglePeopleControl>;
  static constexpr std::string_view name = "googlePeopleControl";
  static Value liveValue();
  static Value testValue();
  static Value previewValue();
};

}  // namespace Vorna
