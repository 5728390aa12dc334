/*
 * Generates about a year of completed tasks by arithmetic on the day offset and a running number,
 * without randomness, so the same moment and calendar give the same history. Days run from the
 * oldest to today, and ids rise with completion time.
 */
#include "app/Tools/CompletedHistoryFixture.hpp"

#include <array>
#include <string>

namespace Vorna::Tools {

std::vector<ZelCore::TaskDo> CompletedHistoryFixture::make(Platform::Date now, const Platform::Calendar& calendar) {
  using Component = Platform::Calendar::Component;
  static constexpr std::array<const char*, 8> lists = {"inbox", "launch", "budget", "hiring",
                                                       "garden", "move",   "thesis", "reading"};
  static constexpr std::array<const char*, 10> titles = {
      "Answer the landlord", "Review the draft",  "Pay the electricity bill", "Water the tomatoes", "Book the dentist",
      "Send the weekly notes", "Read chapter four", "Renew the library card",   "Back up the laptop", "Call grandma"};
  std::vector<ZelCore::TaskDo> tasks;
  const Platform::Date today = calendar.startOfDay(now);
  // Runs on across days, so ids stay unique. Titles repeat every 10 and lists every 8, so a
  // pairing comes back after 40 tasks.
  int n = 0;
  for (int back = days; back >= 0; --back) {
    const Platform::Date day = *calendar.dateByAdding(Component::day, -back, today);
    const int weekday = calendar.component(Component::weekday, day);  // 1 is Sunday
    const int month = calendar.component(Component::month, day);
    const int dayOfMonth = calendar.component(Component::day, day);
    // Counting back from today the pattern is 3, 0, 2, 4, 1, then again.
    int count = (back * 7 + 3) % 5;  // 0 to 4 by a fixed pattern
    // Integer halving: 3 becomes 1 and 1 becomes 0.
    if (weekday == 1 || weekday == 7) count /= 2;
    if (month == 8 && dayOfMonth <= 14) count = 0;  // the holiday
    if (month == 11) ++count;                        // the busy month before the year's end
    for (int i = 0; i < count; ++i) {
      // The first is at 09:17 and a fifth would be at 17:17.
      const Platform::Date completed = day.addingTimeInterval((9 + 2 * i) * 3600.0 + 17 * 60.0);
      // Later ones that day would be later still, so the loop can stop.
      if (completed > now) break;
      ZelCore::TaskDo::Fields fields;
      fields.id = "H" + std::to_string(++n);
      fields.title = titles[static_cast<std::size_t>(n) % titles.size()];
      fields.projectID = "completed";
      fields.sectionID = "completed";
      fields.beforeDoneProjectID = lists[static_cast<std::size_t>(n) % lists.size()];
      fields.index = n;
      fields.done = true;
      // Created one to six days before completion.
      fields.creationDate = completed.addingTimeInterval(-86'400.0 * (1 + n % 6));
      fields.completionDate = completed;
      tasks.emplace_back(std::move(fields));
    }
  }
  return tasks;
}

}  // namespace Vorna::Tools
