/*
 * Turns the model's requested edits into a proposal and does not write the task itself. A call
 * fetches the stored task, applies the usable arguments to a copy, and posts the before and after
 * states together as pending. Failed lookups throw before anything is posted, while optional
 * values of the wrong type are passed over and leave their field as it was.
 */
#include "app/Sources/Intelligence/OpenAI/OpenAITools/UpdateTaskOpenAITool.hpp"

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolArguments.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAIToolError.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/ProjectSectionReference.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/ProposalPosting.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/ProposalSchedule.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Base/Text.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace Args = OpenAIToolArguments;

namespace {
constexpr const char* updateTaskDomain = "UpdateTaskOpenAITool";

// Treats "" like a missing key, so an empty id does not count as a request to move. Blanks are not
// trimmed here, so " " still counts as a value.
std::optional<std::string> nonEmpty(const Platform::Json& arguments, std::string_view key) {
  auto value = Args::string(arguments, key);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

// A stored section or project id, or a built-in list by name (any letter case, trimmed), as the
// id the task store moves to; none when the reference names nothing stored. Raw text would make
// the move do nothing and then be saved as the section, hiding the task from every list.
template <class Collection>
std::optional<std::string> storedTarget(const std::string& reference, const Collection& stored) {
  const std::string trimmed = Platform::Text::trimmingWhitespaceAndNewlines(reference);
  const std::string lower = Platform::Text::lowercased(trimmed);
  // Returns the lowercase name, so "Completed" becomes the id "completed". Unlike
  // resolveProjectID(), this function matches no titles and has no inbox fallback.
  if (ProjectSectionReference::isBuiltInList(lower)) return lower;
  if (stored.contains(trimmed)) return trimmed;
  return std::nullopt;
}
}  // namespace

// The database is looked up inside the lambda, so each fetch uses the dependency in force at that
// moment and not the one from when the tool was built.
UpdateTaskOpenAITool::FetchTask UpdateTaskOpenAITool::liveFetch() {
  return [](std::string id) { return Platform::Dependency<SwiftDataKey>{}()->fetchTask(std::move(id)); };
}

// The fetch function is passed in, so the tool can run against another task source than
// liveFetch().
UpdateTaskOpenAITool::UpdateTaskOpenAITool(FetchTask fetchTask)
    : OpenAITool("updateTaskTool",
                 Platform::localized("Updates fields of an existing task, optionally moving it to a project/section"),
                 Platform::localized("Updating your tasks…", "Label shown in AI chat while updating a task")),
      fetchTask_(std::move(fetchTask)) {}

// Only `taskID` is required; leaving out any other property keeps that part of the task unchanged.
Platform::JSONValue UpdateTaskOpenAITool::parameters() const {
  using Platform::JSONValue;
  return Args::objectSchema({{"taskID", Args::typed("string")},
                             {"title", Args::typed("string")},
                             {"notes", Args::typed("string")},
                             {"priority", Args::typed("integer")},
                             {"tags", JSONValue::object({{"type", JSONValue::string("array")}, {"items", Args::typed("string")}})},
                             {"projectID", Args::typed("string")},
                             {"sectionID", Args::typed("string")},
                             {"reminderISO8601", Args::typed("string")},
                             {"deadlineISO8601", Args::typed("string")},
                             {"startISO8601", Args::typed("string")},
                             {"endISO8601", Args::typed("string")},
                             {"done", Args::typed("boolean")}},
                            {"taskID"});
}

// `arguments` is taken by value because the coroutine still reads it after suspending on the
// fetch.
Platform::Async<std::string> UpdateTaskOpenAITool::call(Platform::Json arguments) const {
  // A missing or non-text id is looked up as the empty text instead of being rejected beforehand.
  auto fetching = fetchTask_(Args::string(arguments, "taskID").value_or(""));
  const std::optional<ZelCore::TaskDo> stored = co_await std::move(fetching);
  if (!stored) throw OpenAIToolError(updateTaskDomain, 404, "Task not found");
  // Edits go to this copy, as `stored` is needed untouched for the proposal's before state.
  ZelCore::TaskDo updated = *stored;

  // A section takes precedence: when `sectionID` is not empty, `projectID` is not even looked at.
  // An unknown section throws and does not fall back to the project.
  if (const auto section = nonEmpty(arguments, "sectionID")) {
    const auto target = storedTarget(*section, Platform::Shared(SharedKeys::allSections).value());
    if (!target) throw OpenAIToolError(updateTaskDomain, 404, "Section not found");
    updated.sectionID = *target;
  } else if (const auto project = nonEmpty(arguments, "projectID")) {
    const auto target = storedTarget(*project, Platform::Shared(SharedKeys::allProjects).value());
    if (!target) throw OpenAIToolError(updateTaskDomain, 404, "Project not found");
    // A project move also goes through `sectionID`, which here holds the project's id or a
    // built-in list's name.
    updated.sectionID = *target;
  }
  // An explicit false reopens the task, while a missing or non-boolean value keeps the current
  // state.
  if (const auto done = Args::boolean(arguments, "done")) updated.done = *done;
  // Unlike the ids above, an empty text is applied here and below, so "" for `notes` clears them.
  if (const auto title = Args::string(arguments, "title")) updated.title = *title;
  if (const auto notes = Args::string(arguments, "notes")) updated.notes = *notes;
  if (const auto priority = Args::integer(arguments, "priority")) updated.priority = *priority;
  // The given list replaces the old tags and is not merged with them; an empty array removes them
  // all.
  if (const auto tags = arguments.find("tags"); tags != arguments.end() && tags->is_array()) {
    std::vector<std::string> texts;
    bool allStrings = true;
    for (const auto& tag : *tags) {
      // One element that is not a text discards the whole list: ["home", 3] leaves the stored tags
      // as they are.
      if (!tag.is_string()) {
        allStrings = false;
        break;
      }
      texts.push_back(tag.get<std::string>());
    }
    if (allStrings) updated.tags = std::move(texts);
  }
  if (const auto text = Args::string(arguments, "reminderISO8601")) {
    // An unreadable date keeps the stored reminder, and so does "", so this argument can set a
    // reminder but not remove one. The deadline below works the same way.
    if (const auto date = Args::startDate(*text)) updated.reminder = *date;
  }
  if (const auto text = Args::string(arguments, "deadlineISO8601")) {
    if (const auto date = Args::startDate(*text)) updated.deadline = *date;
  }
  const auto schedule = ProposalSchedule::schedule(
      ProposalSchedule::parseDateAndTimeFlag(Args::string(arguments, "startISO8601")),
      ProposalSchedule::parseDateAndTimeFlag(Args::string(arguments, "endISO8601")));
  // Without a readable start there is no schedule, so an end given alone changes nothing.
  if (schedule) {
    // The four fields are replaced together to keep dates and flags consistent. A date-only start
    // therefore also clears an end the task had before.
    updated.startDate = schedule->startDate;
    updated.startDateIncludesTime = schedule->startDateIncludesTime;
    updated.endDate = schedule->endDate;
    updated.endDateIncludesTime = schedule->endDateIncludesTime;
  }

  AIChangeProposal proposal;
  proposal.id = Platform::Dependency<Platform::UUIDKey>{}()();
  proposal.kind = AIChangeProposalKind::taskUpdate;
  proposal.createdAt = Platform::Dependency<Platform::DateKey>{}()();
  // Both states are full tasks, so the proposal carries the unchanged fields as well as the edited
  // ones.
  proposal.beforeTask = *stored;
  proposal.afterTask = std::move(updated);
  proposal.status = ProposalStatus::pending;
  // The model receives the proposal's id, or the empty text when nothing could be posted. The id
  // does not mean that the change has been applied.
  co_return ProposalPosting::post(proposal);
}

}  // namespace Vorna
