/*
 * Composes the one-line text of a task: taskLabel gathers the parts that apply, in a fixed order,
 * and joins them at the end. Fixed texts fall back to their English key when no localized text is
 * found, while the reminder and deadline sentences fall back to an empty string.
 */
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
  // Each dated part is one text with its values in it, so a translation can order them as its
  // language needs.
  if (task.reminder) {
    parts.push_back(ZelCore::LocalizedStringKey("Reminder: %@ at %@",
                                                {ZelCore::relativeDayLabel(*task.reminder, now, calendar),
                                                 ZelCore::timeString(*task.reminder, calendar)})
                        .localizedText()
                        .value_or(""));
  }
  if (task.deadline) {
    parts.push_back(ZelCore::LocalizedStringKey("Deadline: %@",
                                                {ZelCore::friendlyDayText(*task.deadline, true, false, now, calendar)})
                        .localizedText()
                        .value_or(""));
  }
  // hasTimedRange is tested first because endDate is dereferenced right after it. An end equal to
  // now already counts as passed.
  if (hasTimedRange(task) && *task.endDate <= now) parts.push_back(localized("Scheduled time has passed"));
  if (task.recurrence) parts.push_back(localized("Repeats: ") + task.recurrence->summary());
  std::string out;
  for (const auto& part : parts) {
    // The separator is added only once there is text before it: with no translations, a done task
    // with no title or other details reads "Completed, New Task".
    if (!out.empty()) out += ", ";
    out += part;
  }
  return out;
}

}  // namespace Vorna
