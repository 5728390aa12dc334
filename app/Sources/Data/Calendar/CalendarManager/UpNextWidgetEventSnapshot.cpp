#include "app/Sources/Data/Calendar/CalendarManager/UpNextWidgetEventSnapshot.hpp"

#include <system_error>

#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Json.hpp"

namespace Vorna {

std::filesystem::path UpNextWidgetEventSnapshot::fileURL() { return SharedKeys::appGroupFileURL(fileName); }

void UpNextWidgetEventSnapshot::writeSnapshots(const std::vector<ZelCore::Event>& events, Platform::Date referenceDate,
                                               int days) {
  const auto calendar = Platform::Calendar::current();
  const Platform::Date start = calendar.startOfDay(referenceDate);
  const Platform::Date end = calendar.dateByAdding(Platform::Calendar::Component::day, days, start).value_or(start);
  Platform::Json list = Platform::Json::array();
  for (const auto& event : events) {
    if (event.endDate > start && event.startDate < end) list.push_back(event.toJson(Platform::JsonDateForm::iso8601));
  }
  Platform::writeFileAtomically(fileURL(), list.dump());
}

void UpNextWidgetEventSnapshot::removeSnapshots() {
  const auto file = fileURL();
  std::error_code error;
  std::filesystem::remove(file, error);
  if (error) throw Platform::FileError(file, error.message());
}

}  // namespace Vorna
