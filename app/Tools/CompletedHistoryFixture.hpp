#pragma once

// The finished work of `vorna-load-fixture`'s sample workspace: tasks completed over the year
// before now, so that the statistics page has a history to show in every range.

#include <vector>

#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna::Tools {

struct CompletedHistoryFixture {
  // Days back from `now` that the history covers.
  static constexpr int days = 365;

  // Completed tasks, filed in the "completed" list as the store files them, each remembering the
  // list it came from: none to five a day by a fixed pattern (fewer at weekends, a quiet fortnight
  // in August, busier weeks before), completed at a working hour of `calendar`'s day, and none
  // after `now`. Ids are "H1", "H2", …
  static std::vector<ZelCore::TaskDo> make(Platform::Date now, const Platform::Calendar& calendar);
};

}  // namespace Vorna::Tools
