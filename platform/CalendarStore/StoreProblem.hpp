#pragma once

#include <string>

namespace Platform {

// An item the store will not touch: it is shown when it can be, never rewritten, and re-read when
// another program changes it.
struct StoreProblem {
  enum class Kind { unreadable, hasErrors, multipleItems, duplicateUid, tooLarge, rangeOverride };

  std::string calendarItemIdentifier;
  Kind kind = Kind::unreadable;
  std::string detail;

  bool operator==(const StoreProblem&) const = default;
};

}  // namespace Platform
