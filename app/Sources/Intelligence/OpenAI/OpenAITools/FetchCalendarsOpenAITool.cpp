/*
 * Lists the user's calendars for the AI as JSON lines, filtered by the optional arguments. call()
 * only forwards to the static answer(), which reads the shared calendars, skips those that fail a
 * filter and builds one row for each of the rest. The filters combine, so a calendar has to pass
 * all that are set.
 */
#include "app/Sources/Intelligence/OpenAI/OpenAITools/FetchCalendarsOpenAITool.hpp"

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolArguments.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace Args = OpenAIToolArguments;

namespace {
// The switch has no default, so compilers that check enum switches can warn when a role is added.
// The final return serves a value outside the four enumerators, which is reported as "reader" and
// so never as writable.
const char* accessRoleText(ZelCore::AccessRole role) {
  switch (role) {
    case ZelCore::AccessRole::owner: return "owner";
    case ZelCore::AccessRole::writer: return "writer";
    case ZelCore::AccessRole::reader: return "reader";
    case ZelCore::AccessRole::freeBusyReader: return "freeBusyReader";
  }
  return "reader";
}
}  // namespace

FetchCalendarsOpenAITool::FetchCalendarsOpenAITool()
    : OpenAITool("fetchCalendarsTool", "Returns user calendars with optional filters for visibility, writability, and source",
                 Platform::localized("Getting your calendars…", "Label shown in AI chat while fetching calendars")) {}

Platform::JSONValue FetchCalendarsOpenAITool::parameters() const {
  return Args::objectSchema(
      {{"onlyVisible", Args::typed("boolean")}, {"onlyWritable", Args::typed("boolean")}, {"source", Args::typed("string")}});
}

std::string FetchCalendarsOpenAITool::answer(const Platform::Json& arguments) {
  const bool onlyVisible = Args::boolean(arguments, "onlyVisible").value_or(false);
  const bool onlyWritable = Args::boolean(arguments, "onlyWritable").value_or(false);
  // Lowercased so that "Google" and "google" filter alike.
  const std::string source = Platform::Text::lowercased(Args::string(arguments, "source").value_or(""));
  const auto calendars = Platform::Shared(SharedKeys::allCalendars).value();
  std::vector<Platform::Json> rows;
  for (const auto& calendar : calendars) {
    if (onlyVisible && !calendar.isVisible) continue;
    // Writable means owner or writer; reader and freeBusyReader are dropped.
    if (onlyWritable && calendar.accessRole != ZelCore::AccessRole::owner &&
        calendar.accessRole != ZelCore::AccessRole::writer) {
      continue;
    }
    const bool google = calendar.calendarSource.isGoogle();
    // An unknown source filters nothing: "outlook" matches neither test, so calendars of both
    // kinds are listed. Any calendar that is not Google's counts as "apple", here and in the row
    // below.
    if ((source == "apple" && google) || (source == "google" && !google)) continue;
    rows.push_back({{"id", calendar.id},
                    {"title", calendar.title},
                    {"color", calendar.color},
                    {"isVisible", calendar.isVisible},
                    {"accessRole", accessRoleText(calendar.accessRole)},
                    {"source", google ? "google" : "apple"}});
  }
  return Args::jsonLines(rows, "{}");
}

Platform::Async<std::string> FetchCalendarsOpenAITool::call(Platform::Json arguments) const { co_return answer(arguments); }

}  // namespace Vorna
