/*
 * Computes one day's sections from the current values of the shared collections and preferences,
 * through a builder made for the caller's `now` and `calendar`. The state is only read, so the
 * same values and moment give the same sections.
 */
#include "app/Sources/DayTasks/DayTasksFeature.hpp"

#include "app/Sources/DayTasks/DayTasksSectionsBuilder.hpp"

namespace Vorna {

DayTasksSections DayTasksFeature::State::sections(DayTasksContext context, bool showPreviousDays, Platform::Date now,
                                                  const Platform::Calendar& calendar,
                                                  DayTasksSectionsCache* cache) const {
  // The input holds only a view of this text, so the string must stay alive until the build
  // returns.
  const std::string option = selectedTodayDisplayOption.value();
  const DayTasksSectionsBuilder builder{calendar, now};
  const DayTasksSectionsBuilder::Input input{.date = date,
                                             .displayOption = option,
                                             .highlightDeadlines = highlightDeadlinesInToday.value(),
                                             .showPreviousDays = showPreviousDays,
                                             .context = context,
                                             .hidesTimedTasks = true};
  if (cache != nullptr) return builder.build(allAreas.value(), allProjects.value(), allTasks.value(), input, *cache);
  return builder.build(allAreas.value(), allProjects.value(), allTasks.value(), input);
}

}  // namespace Vorna
