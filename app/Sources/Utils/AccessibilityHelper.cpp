#include "app/Sources/Utils/AccessibilityHelper.hpp"

#include "app/Sources/Data/Models/TaskTimedRange.hpp"

#include <vector>

#include "core/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "core/Sources/Utils/DateUtils.hpp"

namespace Vorna {

namespace {
std::string localized(const char* key) { return ZelCore::LocalizedStringKey(key).localizedText().value_or(key); }
}  // namespace

std::string AccessibilityHelper::taskLabel(const ZelCore::TaskDo& task, Platform::Date now,
                                           const Platform::Calendar& calendar) {
  std::vector<std::string> parts;
  if (task.done) parts.push_back(localized("Completed"));
  parts.push_back(task.title.empty() ? localized("New Task") : task.title);
  if (task.reminder) {
    parts.push_back(localized("Reminder: ") + ZelCore::relativeDayLabel(*task.reminder, now, calendar) + localized(" at ") +
                    ZelCore::timeString(*task.reminder, calendar));
  }
  if (task.deadline) {
    parts.push_back(localized("Deadline: ") + ZelCore::friendlyDayText(*task.deadline, true, false, now, calendar));
  }
  if (hasTimedRange(task) && *task.endDate <= now) parts.push_back(localized("Scheduled time has passed"));
  if (task.recurrence) parts.push_back(localized("Repeats: ") + task.recurrence->summary());
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += ", ";
    out += part;
  }
  return out;
}

}  // namespace Vorna
