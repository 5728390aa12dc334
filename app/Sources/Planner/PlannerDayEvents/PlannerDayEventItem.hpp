#pragma once

// An event item a day column can hold beside its tasks. Nothing fills a day's event items yet;
// the day only carries and compares them.

#include <string>

#include "platform/Feature/Fields.hpp"

namespace Vorna {

struct PlannerDayEventItem {
  std::string id;

  bool operator==(const PlannerDayEventItem&) const = default;
  VORNA_FIELDS(PlannerDayEventItem, id)
};

}  // namespace Vorna
