/*
 * Builds the text that asks a language model for one day's notification copy. The request is put
 * together in order: the opening phrase, the weekday name, the fixed instructions, then the lines
 * dayLines makes from the slice. Those lines come from filtering out finished tasks, labelling
 * each entry with a time where it has one, and closing with the day's bounds in UTC. Nothing is
 * kept between calls, so the result depends on the arguments, the current locale and calendar, and
 * the string catalogue.
 */
#include "app/Sources/Intelligence/MorningOverviewPrompt.hpp"

#include <cstddef>
#include <vector>

#include "platform/Base/Calendar.hpp"
#include "platform/Base/DateFormatter.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Base/TimeZone.hpp"

namespace Vorna::MorningOverviewPrompt {

namespace {

// Applied to tasks and to events separately: six open tasks and five events give four lines of
// each, and nothing in the text says that some were left out.
constexpr std::size_t linesPerList = 4;

constexpr std::string_view opening =
    "You need write short, friendly push notification copy to be delivered on ";

std::string instructions() {
  // The leading full stop ends the sentence that the opening and the weekday name began.
  std::string text =
      ".\n"
      "Follow this JSON schema: {\"title\": string, \"body\": string}\n"
      "The body should not contain bullet points, it should be a short paragraph.\n"
      "\n"
      "DON'T JUST LIST EVERYTHING, BE USEFUL AND SHORT. DON'T USE EMOJIS\n"
      "Be useful and give slight nudges to ONE OR TWO things that might be happening that day.\n";
  text += Platform::localized("MORNING_OVERVIEW_EXAMPLES");
  text +=
      "\n"
      "\n"
      "User's day tasks and events:\n";
  return text;
}

// The plain text form of a date: "2026-12-15 23:00:00 +0000".
std::string plainDate(Platform::Date date) {
  // The quoted offset is literal text and holds only because the formatter's zone is UTC. The
  // POSIX locale keeps the digits and field order the same under any user setting.
  const Platform::DateFormatter formatter("yyyy-MM-dd HH:mm:ss '+0000'",
                                          Platform::Locale::enUSPOSIX(),
                                          Platform::TimeZone::utc());
  return formatter.string(date);
}

std::string line(std::string_view title, const std::optional<std::string>& label) {
  std::string text = "  - ";
  text += title;
  if (label && !label->empty()) {
    text += " (";
    text += *label;
    text += ")";
  }
  return text;
}

}  // namespace

std::optional<std::string> taskTimeLabel(const TaskUtils::TaskSearchHit& task,
                                         const Platform::DateFormatter& formatter) {
  if (task.deadline)
    return Platform::localized("Deadline") + ": " + formatter.string(*task.deadline);
  if (task.reminder)
    return Platform::localized("Reminder") + ": " + formatter.string(*task.reminder);
  return std::nullopt;
}

std::string dayLines(const FollowUpContext::DaySlice& slice, std::string_view timeZoneIdentifier,
                     const Platform::Locale& locale) {
  const auto calendar = Platform::Calendar::current();
  const Platform::Date start = calendar.startOfDay(slice.date);
  const Platform::Date end =
      calendar.dateByAdding(Platform::Calendar::Component::day, 1, start).value_or(start);

  Platform::DateFormatter formatter;
  formatter.setLocale(locale);
  if (const auto zone = Platform::TimeZone::fromIdentifier(timeZoneIdentifier))
    formatter.setTimeZone(*zone);
  formatter.setDateStyle(Platform::DateFormatter::Style::noStyle);
  formatter.setTimeStyle(Platform::DateFormatter::Style::shortStyle);

  // Finished tasks are removed before the limit is applied, so they take no places. The pointers
  // refer into the slice, which must stay unchanged while they are used.
  std::vector<const TaskUtils::TaskSearchHit*> open;
  for (const auto& task : slice.tasks) {
    if (!task.done)
      open.push_back(&task);
  }
  if (open.empty() && slice.events.empty())
    return "- (no tasks or events found)";

  std::vector<std::string> lines;
  if (open.empty()) {
    lines.emplace_back("- tasks: (none)");
  } else {
    lines.emplace_back("- tasks:");
    for (std::size_t index = 0; index < open.size() && index < linesPerList; ++index)
      lines.push_back(line(open[index]->title, taskTimeLabel(*open[index], formatter)));
  }
  if (slice.events.empty()) {
    lines.emplace_back("- events: (none)");
  } else {
    lines.emplace_back("- events:");
    for (std::size_t index = 0; index < slice.events.size() && index < linesPerList; ++index) {
      const auto& event = slice.events[index];
      std::optional<std::string> label;
      // An event from 23:00 yesterday to 01:00 today gets no label, since its start would read as
      // a time today. One that ended exactly at midnight fails the second comparison and is
      // labelled.
      if (event.isAllDay) {
        label = Platform::localized("All Day");
      } else if (!(event.startDate < start && start < event.endDate)) {
        label = formatter.string(event.startDate);  // one that began the day before goes bare
      }
      lines.push_back(line(event.title, label));
    }
  }
  lines.push_back("- dateWindow: " + plainDate(start) + "..." + plainDate(end));

  std::string text;
  for (const auto& each : lines) {
    if (!text.empty())
      text += "\n";
    text += each;
  }
  return text;
}

std::string prompt(const FollowUpContext::DaySlice& slice, std::string_view timeZoneIdentifier) {
  Platform::DateFormatter weekday;
  weekday.setLocale(Platform::Locale::current());
  weekday.setLocalizedDateFormatFromTemplate("EEEE");
  std::string text(opening);
  text += weekday.string(slice.date);
  text += instructions();
  text += dayLines(slice, timeZoneIdentifier, Platform::Locale::current());
  return text;
}

}  // namespace Vorna::MorningOverviewPrompt
