/*
 * Turns the arguments of an AI tool call into a pending proposal for a new calendar event. The
 * constructor and parameters() describe the tool and its arguments, and call() does the work: it
 * finds the calendar, reads both dates, fills a ProposedEventFields, wraps it in an
 * AIChangeProposal and hands that to ProposalPosting::post, whose text is the answer. The checks
 * come first, so a bad calendar or date throws before anything is posted.
 */
#include "app/Sources/Intelligence/OpenAI/OpenAITools/CreateEventOpenAITool.hpp"

#include "app/Sources/Data/Calendar/EventUtils/EventUtils.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Intelligence/AIChangeProposalTemplates.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolArguments.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolError.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/ProposalPosting.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace Args = OpenAIToolArguments;
using Platform::JSONValue;

namespace {
constexpr const char* eventToolDomain = "CreateEventOpenAITool";
}

CreateEventOpenAITool::CreateEventOpenAITool()
    : OpenAITool("createEventTool",
                 Platform::localized("Creates a new calendar event in the selected calendar and returns the new event id"),
                 Platform::localized("Scheduling your calendar…", "Label shown in AI chat while creating an event")) {}

JSONValue CreateEventOpenAITool::parameters() const {
  // The hint names fetchCalendarsTool literally, so it has to change together with the name given
  // in that tool's constructor.
  const std::string calendarHint = Platform::localized(
      "The ID of the destination calendar. You can fetch calendar IDs using fetchCalendarsTool.",
      "Schema description for createEventTool.calendarID instructing to fetch calendar ids");
  // call() does not rely on the second list being honoured: a missing title becomes "Untitled",
  // and a missing date throws.
  return Args::objectSchema({{"title", Args::typed("string")},
                             {"calendarID", JSONValue::object({{"type", JSONValue::string("string")},
                                                               {"description", JSONValue::string(calendarHint)}})},
                             {"startISO8601", Args::typed("string")},
                             {"endISO8601", Args::typed("string")},
                             {"location", Args::typed("string")},
                             {"notes", Args::typed("string")},
                             {"isAllDay", Args::typed("boolean")}},
                            {"title", "calendarID", "startISO8601", "endISO8601"});
}

Platform::Async<std::string> CreateEventOpenAITool::call(Platform::Json arguments) const {
  const std::string title = Args::string(arguments, "title").value_or("Untitled");
  // Held in a local for the whole call, because the calendar pointer found below points into it.
  const auto calendars = Platform::Shared(SharedKeys::allCalendars).value();
  const auto* calendar = calendars.find(Args::string(arguments, "calendarID").value_or(""));
  if (calendar == nullptr) throw OpenAIToolError(eventToolDomain, 404, "Calendar not found");
  const auto startText = Args::string(arguments, "startISO8601");
  const auto endText = Args::string(arguments, "endISO8601");
  // Both ends go through Args::startDate, while the fetch tools read their end with Args::endDate.
  // Missing text and text that cannot be read both leave the optional empty and end in the same
  // 400.
  const auto start = startText ? Args::startDate(*startText) : std::nullopt;
  const auto end = endText ? Args::startDate(*endText) : std::nullopt;
  if (!start || !end) throw OpenAIToolError(eventToolDomain, 400, "Invalid dates");
  const auto uuid = Platform::Dependency<Platform::UUIDKey>{}();

  ProposedEventFields fields;
  fields.id = uuid().uuidString();
  // The event gets an id of its own, apart from the id of these fields and from the proposal's id
  // drawn further down.
  fields.eventID = uuid().uuidString();
  fields.calendarID = calendar->id;
  fields.color = calendar->color;
  fields.source = calendar->calendarSource;
  fields.title = title;
  fields.startDate = *start;
  fields.endDate = *end;
  fields.isAllDay = Args::boolean(arguments, "isAllDay").value_or(false);
  // Other events, timed or from a non-Google calendar, keep the two instants exactly as parsed.
  if (fields.isAllDay && fields.source.isGoogle()) {
    // A Google all-day event holds the noon anchors of its days, as the editor and the grids
    // write them: a local midnight east of UTC+12 would read as the day before.
    const auto zone = Platform::TimeZone::current();
    fields.startDate = EventUtils::anchorOfLocalDay(*start, zone);
    fields.endDate = EventUtils::anchorOfLocalDay(*end, zone);
    // Start and end on the same day share one anchor, which would leave an empty event. With both
    // on 2 May, the end moves to 86,400 seconds after the start. An end before the start is
    // replaced in the same way.
    if (!(fields.endDate > fields.startDate)) fields.endDate = fields.startDate.addingTimeInterval(86'400);
  }
  fields.location = Args::string(arguments, "location");
  fields.notes = Args::string(arguments, "notes").value_or("");

  AIChangeProposal proposal;
  proposal.id = uuid();
  proposal.kind = AIChangeProposalKind::eventCreate;
  proposal.createdAt = Platform::Dependency<Platform::DateKey>{}()();
  proposal.afterEvent = makeProposedEvent(fields);
  proposal.status = ProposalStatus::pending;
  co_return ProposalPosting::post(proposal);
}

}  // namespace Vorna
