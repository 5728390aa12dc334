/*
 * Searches the stored tasks for the AI and answers the hits as JSON lines. call() passes the
 * current time to the static answer(), which settles the date interval and options, lets
 * TaskUtils::searchTasks pick the hits from the shared tasks and projects, and then writes each
 * hit with its dates in ISO 8601. Unlike the event search, it asks for no refresh and works on the
 * stored data alone.
 */
#include "app/Sources/Intelligence/OpenAI/OpenAITools/FetchTasksOpenAITool.hpp"

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Data/TaskUtils/TaskSearch.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolArguments.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace Args = OpenAIToolArguments;
using Platform::JSONValue;

FetchTasksOpenAITool::FetchTasksOpenAITool()
    : OpenAITool("fetchTasksTool", Platform::localized("FETCH_TASKS_TOOL_DESCRIPTION"),
                 Platform::localized("Vornaing through your tasks…", "Label shown in AI chat while fetching tasks")) {}

JSONValue FetchTasksOpenAITool::parameters() const {
  return Args::objectSchema({{"searchTerm", Args::typed("string")},
                             {"startDate", Args::typed("string")},
                             {"endDate", Args::typed("string")},
                             {"filterDoneTasks", Args::typed("boolean")},
                             {"limit", JSONValue::object({{"type", JSONValue::string("integer")},
                                                          {"minimum", JSONValue::integer(1)},
                                                          {"maximum", JSONValue::integer(100)}})}});
}

std::string FetchTasksOpenAITool::answer(const Platform::Json& arguments, Platform::Date now) {
  // A missing search term becomes an empty query, so a call can ask by dates alone.
  const std::string query = Args::string(arguments, "searchTerm").value_or("");
  std::optional<Platform::Date> start;
  std::optional<Platform::Date> end;
  if (const auto text = Args::string(arguments, "startDate")) start = Args::startDate(*text);
  if (const auto text = Args::string(arguments, "endDate")) end = Args::endDate(*text);
  const auto filterDone = Args::boolean(arguments, "filterDoneTasks");
  // Completed tasks are left out only when filterDoneTasks is explicitly true; a missing value and
  // false both keep them in.
  const bool includeCompleted = !filterDone || !*filterDone;
  // The same range as in parameters(), with 50 when no limit is given; schema and call have to
  // stay in step.
  const std::int64_t limit = Args::limit(arguments, 1, 100, 50);
  // With no usable bound the search covers today, from local midnight to one second before the
  // next, for example 00:00:00 to 23:59:59 on 2 May. The calendar finds the next midnight, so days
  // with a clock change keep their real length. One bound alone leaves the other side open.
  if (!start && !end) {
    const auto calendar = Platform::Calendar::current();
    start = calendar.startOfDay(now);
    const auto next = calendar.dateByAdding(Platform::Calendar::Component::day, 1, *start);
    end = (next ? *next : start->addingTimeInterval(86400)).addingTimeInterval(-1);
  }
  if (start && end && *end < *start) std::swap(start, end);  // the search needs the start first

  const auto tasks = Platform::Shared(SharedKeys::allTasks).value();
  const auto projects = Platform::Shared(SharedKeys::allProjects).value();
  const TaskUtils::TaskSearchOptions options(query, includeCompleted, limit, start, end);
  const auto hits = TaskUtils::searchTasks(tasks, projects, options, now);
  static const Platform::Logger logger("OpenAIToolExecutor");
  // Logs the number of hits and none of their content.
  logger.debug("fetchTasksTool returned {} matches", hits.size());

  std::vector<Platform::Json> rows;
  rows.reserve(hits.size());
  for (const auto& hit : hits) {
    auto row = hit.toJson([](Platform::Date date) { return Platform::toJson(date, Platform::JsonDateForm::iso8601); });
    // The attachments' creation dates are written again here, so that they have the same ISO 8601
    // form as the dates from the callback above. This relies on toJson listing the attachments in
    // the order of hit.attachments, since the entries are paired by index.
    for (std::size_t index = 0; index < hit.attachments.size(); ++index) {
      row["attachments"][index]["createdAt"] =
          Platform::toJson(hit.attachments[index].createdAt, Platform::JsonDateForm::iso8601);
    }
    rows.push_back(std::move(row));
  }
  return Args::jsonLines(rows);
}

// The clock is read here through the dependency, which lets answer() run for any given time.
Platform::Async<std::string> FetchTasksOpenAITool::call(Platform::Json arguments) const {
  co_return answer(arguments, Platform::Dependency<Platform::DateKey>{}()());
}

}  // namespace Vorna
