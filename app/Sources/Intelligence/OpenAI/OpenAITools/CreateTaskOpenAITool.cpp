/*
 * Turns the arguments of an AI tool call into a pending proposal for a new task. call() first
 * settles where the task belongs, since the section can change the project, then fills a
 * ProposedTaskFields with text, dates and schedule, and posts the result through
 * ProposalPosting::post. ProjectSectionReference resolves the project and section arguments, and
 * ProposalSchedule combines the start and end.
 */
#include "app/Sources/Intelligence/OpenAI/OpenAITools/CreateTaskOpenAITool.hpp"

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Intelligence/AIChangeProposalTemplates.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolArguments.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolError.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/ProjectSectionReference.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/ProposalPosting.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/ProposalSchedule.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace Args = OpenAIToolArguments;

CreateTaskOpenAITool::CreateTaskOpenAITool()
    : OpenAITool("createTaskTool",
                 Platform::localized("Creates a new task in a project or section and returns the created task id"),
                 Platform::localized("Adding a new task…", "Label shown in AI chat while creating a task")) {}

Platform::JSONValue CreateTaskOpenAITool::parameters() const {
  return Args::objectSchema({{"title", Args::typed("string")},
                             {"projectID", Args::typed("string")},
                             {"sectionID", Args::typed("string")},
                             {"notes", Args::typed("string")},
                             {"reminderISO8601", Args::typed("string")},
                             {"deadlineISO8601", Args::typed("string")},
                             {"startISO8601", Args::typed("string")},
                             {"endISO8601", Args::typed("string")}},
                            {"title", "projectID"});
}

Platform::Async<std::string> CreateTaskOpenAITool::call(Platform::Json arguments) const {
  const auto projects = Platform::Shared(SharedKeys::allProjects).value();
  const auto sections = Platform::Shared(SharedKeys::allSections).value();
  std::string projectID =
      ProjectSectionReference::resolveProjectID(Args::string(arguments, "projectID").value_or("inbox"), projects);
  // The project has to be resolved first, because it is an input to resolving the section. An
  // empty result means the task goes directly into the project.
  auto sectionID = ProjectSectionReference::resolveSectionID(Args::string(arguments, "sectionID"), projectID, sections);
  // A section found by its id in another project takes the task to that project, never project A
  // with a section of B.
  if (sectionID) {
    if (const auto* section = sections.find(*sectionID); section != nullptr && section->projectID != projectID) {
      projectID = section->projectID;
    }
  }
  // This check has to follow the section step, which may have replaced projectID with the
  // section's project.
  if (projectID == "completed" || projectID == "deleted") {
    throw OpenAIToolError("CreateTaskOpenAITool", 400, "Tasks can only be created in the inbox or a project");
  }
  const auto uuid = Platform::Dependency<Platform::UUIDKey>{}();
  // Read once, so that the proposal's createdAt and the task's own timestamp input are the same
  // instant.
  const auto now = Platform::Dependency<Platform::DateKey>{}()();

  ProposedTaskFields fields;
  fields.id = uuid().uuidString();
  fields.title = Args::string(arguments, "title").value_or("");
  fields.notes = Args::string(arguments, "notes").value_or("");
  fields.projectID = projectID;
  // A task without a section carries its project's id as its section id. In project "P1" with no
  // section, both fields hold "P1".
  fields.sectionID = sectionID.value_or(projectID);
  // A reminder or deadline that cannot be read is no error here, unlike the dates of
  // createEventTool: the proposal is still posted, without that date.
  if (const auto text = Args::string(arguments, "reminderISO8601")) fields.reminder = Args::startDate(*text);
  if (const auto text = Args::string(arguments, "deadlineISO8601")) fields.deadline = Args::startDate(*text);
  // Start and end are parsed with a flag telling whether a time was given, and go in together so
  // that the schedule is decided from the pair.
  const auto schedule = ProposalSchedule::schedule(
      ProposalSchedule::parseDateAndTimeFlag(Args::string(arguments, "startISO8601")),
      ProposalSchedule::parseDateAndTimeFlag(Args::string(arguments, "endISO8601")));
  // Without a schedule, the four start and end fields keep the defaults of ProposedTaskFields.
  if (schedule) {
    fields.startDate = schedule->startDate;
    fields.startDateIncludesTime = schedule->startDateIncludesTime;
    fields.endDate = schedule->endDate;
    fields.endDateIncludesTime = schedule->endDateIncludesTime;
  }
  fields.now = now;

  AIChangeProposal proposal;
  // Separate from the task id drawn above, so the proposal and the task it would create can be
  // told apart.
  proposal.id = uuid();
  proposal.kind = AIChangeProposalKind::taskCreate;
  proposal.createdAt = now;
  proposal.afterTask = makeProposedTask(fields);
  proposal.status = ProposalStatus::pending;
  co_return ProposalPosting::post(proposal);
}

}  // namespace Vorna
