/*
 * Computes the day's sections afresh on each call from the state's shared areas, projects, tasks
 * and display settings, leaving the choice and grouping of tasks to the builder and storing
 * nothing.
 */
#include "app/Sources/Today/DayTasksFeature.hpp"

#include "app/Sources/Today/DayTasksSectionsBuilder.hpp"

namespace Vorna {

DayTasksSections DayTasksFeature::State::sections(DayTasksContext context, bool showPreviousDays, Platform::Date now,
                                                  const Platform::Calendar& calendar) const {
  const std::string option = selectedTodayDisplayOption.value();
  const DayTasksSectionsBuilder builder{calendar, now};
  // With hidesTimedTasks set, the builder drops a task whose start date includes a time before it
  // looks at the display option, so such a task is missing even under "allTasks".
  return builder.build(allAreas.value(), allProjects.value(), allTasks.value(),
                       DayTasksSectionsBuilder::Input{.date = date,
                                                      .displayOption = option,
                                                      .highlightDeadlines = highlightDeadlinesInToday.value(),
                                                      .showPreviousDays = showPreviousDays,
                                                      .context = context,
                                                      .hidesTimedTasks = true});
}

}  // namespace Vorna
