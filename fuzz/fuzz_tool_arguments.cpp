// The argument text of the assistant model's tool calls (the model writes it, and it can echo what
// a web page said). The input's first line is the argument text; each later line is the title of a
// stored project, section, task and event in turn, and its first byte picks the item's dates. The
// text goes through the tools' argument reading, the date rules, the read tools' answers over
// stores in memory, the change tools' place and schedule reading and the notification tools'
// input. Nothing is proposed, scheduled or written. The argument object is always an object; a
// date alone is the whole local day and any other date text one moment or one UTC day; every
// answer line is a JSON object and no answer holds more rows than its limit; a resolved place is a
// built-in list or a stored one; a schedule has an end exactly when its start carries a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/FetchCalendarsOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/FetchEventsOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/FetchProjectsOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/FetchTasksOpenAITool.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/NotificationToolRequest.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolArguments.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolError.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/ProjectSectionReference.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/ProposalSchedule.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Shared/Shared.hpp"

namespace {

using namespace Vorna;
namespace Args = OpenAIToolArguments;
using Fuzz::check;

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start < text.size() && out.size() < 40) {
    const auto end = std::min(text.find('\n', start), text.size());
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Lines of JSON objects, at most `limit`.
void checkAnswer(const std::string& answer, std::size_t limit) {
  std::size_t count = 0;
  for (const auto line : lines(answer)) {
    const auto row = Platform::Json::parse(line, nullptr, false);
    check(!row.is_discarded() && row.is_object(), "every answer line is one JSON object");
    ++count;
  }
  check(answer.empty() || answer.back() != '\n', "an answer ends without a line break");
  check(count <= limit, "an answer holds no more rows than its limit");
}

void checkDateRules(std::string_view text) {
  const auto start = Args::startDate(text);
  const auto end = Args::endDate(text);
  check(start.has_value() == end.has_value(), "a date text reads for both bounds or for neither");
  if (!start) return;
  if (Args::isDateOnly(text)) {
    check(Platform::Calendar::current().startOfDay(*start) == *start, "a date alone starts at its local day's start");
    const double span = end->timeIntervalSinceReferenceDate() - start->timeIntervalSinceReferenceDate();
    check(span > 0 && span < 90'000, "a date alone ends in its own local day");
  } else {
    // A date-time reads the same for both bounds; a bare date of another length is its UTC day.
    const double span = end->timeIntervalSinceReferenceDate() - start->timeIntervalSinceReferenceDate();
    check(span == 0 || span == 86'399, "any other date text reads as one moment or one UTC day");
  }
}

void store(const std::vector<std::string_view>& titles, Platform::Date now) {
  Platform::IdentifiedArray<ZelCore::Project> projects;
  Platform::IdentifiedArray<ZelCore::ProjectSection> sections;
  Platform::IdentifiedArray<ZelCore::TaskDo> tasks;
  Platform::IdentifiedArray<ZelCore::Event> events;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    std::string_view line = titles[i];
    const auto byte = line.empty() ? std::uint8_t{0} : static_cast<std::uint8_t>(line.front());
    if (!line.empty()) line.remove_prefix(1);
    const std::string title(line);
    const std::string id = std::to_string(i);
    const Platform::Date date = now.addingTimeInterval((static_cast<int>(byte >> 2) - 32) * 21'600.0);
    switch (i % 4) {
      case 0:
        projects.append(ZelCore::Project((byte & 1) != 0 ? "A1" : "", false, "#123456", std::nullopt, "", "folder",
                                         "P" + id, static_cast<std::int64_t>(i), false, false, "", {}, title));
        break;
      case 1:
        sections.append(ZelCore::ProjectSection("#654321", false, "S" + id, static_cast<std::int64_t>(byte) - 128, false,
                                                (byte & 1) != 0 ? "P0" : "P4", title));
        break;
      case 2: {
        ZelCore::TaskDo task;
        task.id = "T" + id;
        task.projectID = (byte & 1) != 0 ? "P0" : "inbox";
        task.sectionID = task.projectID;
        task.title = title;
        task.done = (byte & 2) != 0;
        task.startDate = date;
        task.startDateIncludesTime = true;
        tasks.append(task);
        break;
      }
      default: {
        ZelCore::Event event;
        event.id = "E" + id;
        event.eventID = event.id;
        event.calendarID = "work";
        event.title = title;
        event.isAllDay = (byte & 1) != 0;
        event.startDate = date;
        event.endDate = date.addingTimeInterval((byte & 2) != 0 ? -3600 : 3600);  // a start after its end too
        events.append(event);
        break;
      }
    }
  }
  Platform::Shared(SharedKeys::allProjects).set(projects);
  Platform::Shared(SharedKeys::allSections).set(sections);
  Platform::Shared(SharedKeys::allTasks).set(tasks);
  Platform::Shared(SharedKeys::allEvents).set(events);
}

void readPlace(const Platform::Json& arguments) {
  const auto projects = Platform::Shared(SharedKeys::allProjects).value();
  const auto sections = Platform::Shared(SharedKeys::allSections).value();
  const std::string projectID =
      ProjectSectionReference::resolveProjectID(Args::string(arguments, "projectID").value_or("inbox"), projects);
  check(ProjectSectionReference::isBuiltInList(projectID) || projects.find(projectID) != nullptr,
        "a resolved project is a built-in list or a stored project");
  const auto sectionID = ProjectSectionReference::resolveSectionID(Args::string(arguments, "sectionID"), projectID, sections);
  check(!sectionID || sections.find(*sectionID) != nullptr, "a resolved section is a stored section");
}

void readSchedule(const Platform::Json& arguments) {
  const auto start = ProposalSchedule::parseDateAndTimeFlag(Args::string(arguments, "startISO8601"));
  const auto end = ProposalSchedule::parseDateAndTimeFlag(Args::string(arguments, "endISO8601"));
  const auto schedule = ProposalSchedule::schedule(start, end);
  check(schedule.has_value() == start.has_value(), "a schedule exists exactly when a start reads");
  if (!schedule) return;
  check(schedule->startDate == start->date && schedule->startDateIncludesTime == start->includesTime,
        "a schedule starts at the start given");
  check(schedule->endDate.has_value() == schedule->startDateIncludesTime && schedule->endDateIncludesTime == schedule->startDateIncludesTime,
        "a schedule has an end, with a time, exactly when its start has a time");
}

void readNotification(const Platform::Json& arguments) {
  try {
    const auto input = NotificationToolRequest::read(arguments, "fuzz");
    check(input.title == Platform::Text::trimmingWhitespaceAndNewlines(input.title), "a notification's title is trimmed");
    if (input.body) check(*input.body == Platform::Text::trimmingWhitespaceAndNewlines(*input.body), "a notification's body is trimmed");
    (void)NotificationToolRequest::message(input);
  } catch (const OpenAIToolError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)Fuzz::privateHome();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [argumentText, rest] = Fuzz::splitFirstLine(Fuzz::text(data, size));
  const Platform::Date now = Platform::Date::fromTimeIntervalSince1970(1'773'144'000);
  store(lines(rest), now);

  const Platform::Json arguments = Args::object(argumentText);
  check(arguments.is_object(), "the argument text gives an object");
  checkDateRules(argumentText);
  for (const auto& [key, value] : arguments.items()) {
    if (value.is_string()) checkDateRules(value.get_ref<const std::string&>());
  }
  const auto limit = static_cast<std::size_t>(Args::limit(arguments, 1, 100, 50));
  check(limit >= 1 && limit <= 100, "a limit is clamped");

  checkAnswer(FetchTasksOpenAITool::answer(arguments, now), limit);
  checkAnswer(FetchProjectsOpenAITool::answer(arguments), static_cast<std::size_t>(Args::limit(arguments, 1, 200, 100)));
  checkAnswer(FetchSectionsOpenAITool::answer(arguments), static_cast<std::size_t>(Args::limit(arguments, 1, 200, 100)));
  checkAnswer(FetchCalendarsOpenAITool::answer(arguments), 1'000);
  int refreshes = 0;
  const FetchEventsOpenAITool events([&refreshes](CalendarFetchRange) { ++refreshes; });
  checkAnswer(events.answer(arguments, now), limit);
  check(refreshes == 1, "an event fetch asks for one refresh");

  readPlace(arguments);
  readSchedule(arguments);
  readNotification(arguments);
  return 0;
}
