#pragma once

#include <optional>
#include <string>

#include "platform/Base/JsonFwd.hpp"

namespace Vorna {

// One short item of a day summary.
struct DayEvent {
  std::string id;
  std::string title;
  std::string description;
  std::optional<std::string> emoji;
  bool isEncrypted = false;  // the texts hold sealed text; carried unchanged

  bool operator==(const DayEvent&) const = default;

  // Keys "id" (missing: a fresh id), "title", "description" (required), "emoji" (only when
  // present), "isEncrypted" (missing: false).
  Platform::Json toJson() const;
  static DayEvent decode(const Platform::Json& json);
};

}  // namespace Vorna
