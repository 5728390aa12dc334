/*
 * Turns proposed changes to tasks, events and sections into writes to the databases and calendars.
 * Each apply checks the proposal against what is stored now, throws a coded refusal if it no
 * longer fits, and writes only what is still missing, so an update that stopped halfway can be
 * applied again. A proposal runs either directly or from the shared pending store; on the second
 * path its id is claimed first, the change is applied with announcements, and the proposal is
 * removed only after success. The batch form repeats this one id at a time and turns exceptions
 * into outcomes.
 */
#include "app/Sources/Intelligence/AIChangeApplier.hpp"

#include <utility>

#include "app/Sources/Data/Calendar/AppleCalendarControl/AppleCalendarControl.hpp"
#include "app/Sources/Data/Calendar/CalendarManager/CalendarManager.hpp"
#include "app/Sources/Data/Calendar/GoogleCalendarControl/GoogleCalendarControl.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskChange.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/SwiftData/TaskListID.hpp"
#include "app/Sources/Intelligence/AIChangeApplierError.hpp"
#include "app/Sources/Intelligence/AIChangeProposalKeys.hpp"
#include "app/Sources/Intelligence/AIChangeProposalTemplates.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

using Code = AIChangeApplierError::Code;
using ZelCore::TaskDo;

// Being noreturn, this can end a function that returns a value, as the two field comparisons below
// do.
[[noreturn]] void refuse(Code code) { throw AIChangeApplierError(code); }

Platform::Date now() { return Platform::Dependency<Platform::DateKey>{}()(); }

// The data manager is held by reference across the suspension, so the caller must keep it alive
// until the result is awaited. The id is taken by value and belongs to the coroutine.
Platform::Async<bool> isStoredProject(const DataManager& data, std::string id) {
  auto looking = data.projectDB->fetchProject(std::move(id));
  co_return (co_await std::move(looking)).has_value();
}

Platform::Async<std::optional<ZelCore::ProjectSection>> storedSection(std::string id) {
  auto reading = Platform::Dependency<SwiftDataKey>{}()->fetchSection(std::move(id));
  co_return co_await std::move(reading);
}

// The calendar an event of this source may be written to; refuses otherwise.
void requireWritableCalendar(const std::string& calendarID, const ZelCore::CalendarSource& source) {
  const auto calendars = Platform::Shared(SharedKeys::allCalendars).value();
  const auto* calendar = calendars.find(calendarID);
  // A calendar whose id matches but whose source differs counts as not found, so an event is not
  // written through the wrong service.
  if (!calendar || !(calendar->calendarSource == source)) refuse(Code::calendarNotFound);
  if (calendar->accessRole != ZelCore::AccessRole::owner && calendar->accessRole != ZelCore::AccessRole::writer) {
    refuse(Code::calendarReadOnly);
  }
}

// -- task updates

// Whether the update touches only the fields the assistant may change.
bool changesOnlyEditableFields(const TaskDo& before, const TaskDo& after) {
  // Every editable field of the copy is set back to its old value, so any difference that remains
  // lies in a field that may not change. A changed title passes, while a changed projectID makes
  // the comparison fail. A field made editable must be added here and in pendingTaskWrites, or its
  // change is refused here or silently left unwritten.
  TaskDo probe = after;
  probe.title = before.title;
  probe.notes = before.notes;
  probe.priority = before.priority;
  probe.tags = before.tags;
  probe.sectionID = before.sectionID;
  probe.done = before.done;
  probe.reminder = before.reminder;
  probe.deadline = before.deadline;
  probe.startDate = before.startDate;
  probe.startDateIncludesTime = before.startDateIncludesTime;
  probe.endDate = before.endDate;
  probe.endDateIncludesTime = before.endDateIncludesTime;
  return probe == before;
}

// What of an update is still to be written, after checking each changed field against the store.
struct TaskWrites {
  // Move, field changes and completion are kept apart because each goes through its own database
  // call, in an order that applyTaskUpdate sets.
  std::optional<std::string> moveTo;
  TaskChange change;
  bool hasChange = false;
  std::optional<bool> done;
  bool any() const { return moveTo || hasChange || done; }
};

// Each changed field must still hold its before-value (then it is written) or hold the
// after-value already (then it is left); anything else means the task changed meanwhile.
template <class Value>
bool needsWrite(const Value& before, const Value& after, const Value& stored) {
  // With before "A" and after "B", a stored "A" is written, a stored "B" is left alone and a
  // stored "C" is refused. If the proposal does not change the field, the stored value is not
  // looked at, so a later edit to it neither blocks the update nor gets overwritten.
  if (before == after) return false;
  if (stored == before) return true;
  if (stored == after) return false;
  refuse(Code::taskChanged);
}

TaskWrites pendingTaskWrites(const TaskDo& before, const TaskDo& after, const TaskDo& stored) {
  TaskWrites writes;
  auto& change = writes.change;
  // Sets the flag together with the assignment, so hasChange is true exactly when some field of
  // the change was filled in.
  const auto note = [&](bool write, auto assign) {
    if (!write) return;
    assign();
    writes.hasChange = true;
  };
  note(needsWrite(before.title, after.title, stored.title), [&] { change.title = after.title; });
  note(needsWrite(before.notes, after.notes, stored.notes), [&] { change.notes = after.notes; });
  note(needsWrite(before.priority, after.priority, stored.priority), [&] { change.priority = after.priority; });
  note(needsWrite(before.tags, after.tags, stored.tags), [&] { change.tags = after.tags; });
  note(needsWrite(before.reminder, after.reminder, stored.reminder), [&] { change.reminder = after.reminder; });
  note(needsWrite(before.deadline, after.deadline, stored.deadline), [&] { change.deadline = after.deadline; });
  note(needsWrite(before.startDate, after.startDate, stored.startDate), [&] { change.startDate = after.startDate; });
  note(needsWrite(before.startDateIncludesTime, after.startDateIncludesTime, stored.startDateIncludesTime),
       [&] { change.startDateIncludesTime = after.startDateIncludesTime; });
  note(needsWrite(before.endDate, after.endDate, stored.endDate), [&] { change.endDate = after.endDate; });
  note(needsWrite(before.endDateIncludesTime, after.endDateIncludesTime, stored.endDateIncludesTime),
       [&] { change.endDateIncludesTime = after.endDateIncludesTime; });
  if (needsWrite(before.done, after.done, stored.done)) writes.done = after.done;
  // A task completed by an earlier apply of this change stands in the completed list, its place
  // kept as the place it was completed from.
  const bool completedAlready = after.done && !before.done && stored.done;
  // Suppose a task was to move from S1 to S2 and be completed, and an earlier apply did both. Its
  // current section is then the completed list, which matches neither S1 nor S2 and would be
  // refused. The remembered place is S2, the wanted value, so no move is left to do.
  const auto& storedPlace = completedAlready ? stored.beforeDoneSectionID : stored.sectionID;
  if (needsWrite(before.sectionID, after.sectionID, storedPlace)) writes.moveTo = after.sectionID;
  return writes;
}

// -- event updates

template <class Value>
bool eventNeedsWrite(const Value& before, const Value& after, const Value& stored) {
  // Follows the same three-way rule as needsWrite, but a conflict is reported with the event's
  // code instead of the task's.
  if (before == after) return false;
  if (stored == before) return true;
  if (stored == after) return false;
  refuse(Code::eventChanged);
}

Platform::Async<void> announce(std::string type, std::string id) {
  auto posting = AIChangeApplier::notifyItemsCreated(std::move(type), {std::move(id)});
  co_await std::move(posting);
}

// By kind; `announceCreations` takes the announcing variants for tasks and events (sections are
// always announced).
Platform::Async<void> applyByKind(AIChangeProposal proposal, DataManager data, bool announceCreations) {
  using A = AIChangeApplier;
  // The results of the individual applies are dropped here. A change that is already in the store
  // returns false without throwing, so to the caller it looks the same as one just written; only
  // an exception signals failure.
  switch (proposal.kind) {
    case AIChangeProposalKind::taskCreate: {
      auto applying = announceCreations ? A::applyTaskCreateAndNotify(std::move(proposal), std::move(data))
                                        : A::applyTaskCreate(std::move(proposal), std::move(data));
      co_await std::move(applying);
      co_return;
    }
    case AIChangeProposalKind::taskUpdate: {
      auto applying = A::applyTaskUpdate(std::move(proposal), std::move(data));
      co_await std::move(applying);
      co_return;
    }
    case AIChangeProposalKind::eventCreate: {
      if (announceCreations) {
        auto applying = A::applyEventCreateAndNotify(std::move(proposal));
        co_await std::move(applying);
      } else {
        auto applying = A::applyEventCreate(std::move(proposal));
        co_await std::move(applying);
      }
      co_return;
    }
    case AIChangeProposalKind::eventUpdate: {
      auto applying = A::applyEventUpdate(std::move(proposal));
      co_await std::move(applying);
      co_return;
    }
    case AIChangeProposalKind::sectionCreate: {
      auto applying = A::applySectionCreate(std::move(proposal), std::move(data));
      co_await std::move(applying);
      co_return;
    }
  }
}

}  // namespace

// Runs a proposal without touching the pending store or its claims, and without announcing new
// tasks or events.
Platform::Async<void> AIChangeApplier::apply(AIChangeProposal proposal) {
  auto applying = applyByKind(std::move(proposal), Platform::Dependency<DataManagerKey>{}(), false);
  co_await std::move(applying);
}

Platform::Async<bool> AIChangeApplier::applyTaskCreate(AIChangeProposal proposal, DataManager data) {
  if (!proposal.afterTask) co_return false;
  // The task is rebuilt from the fields picked out of the proposal and the current time, and the
  // checks below apply to this rebuilt task, which is also the one stored.
  const TaskDo task = makeProposedTask(ProposedTaskFields::of(*proposal.afterTask, now()));
  if (task.id.empty() || task.projectID.empty()) refuse(Code::malformed);
  // The inbox is not looked up as a stored project; any other project must exist.
  if (task.projectID != TaskListID::inbox) {
    auto looking = isStoredProject(data, task.projectID);
    if (!co_await std::move(looking)) refuse(Code::unknownProject);
  }
  std::optional<std::string> sectionID;
  // A section id equal to the project id means the task sits directly in the project, and no
  // section is passed on. Otherwise the section must exist and belong to that same project.
  if (task.sectionID != task.projectID) {
    auto reading = storedSection(task.sectionID);
    const auto section = co_await std::move(reading);
    if (!section || section->projectID != task.projectID) refuse(Code::unknownSection);
    sectionID = task.sectionID;
  }
  auto existing = data.taskDB->fetchTask(task.id);
  // An id that is already stored ends the call with false, so repeating a creation neither adds a
  // second task nor overwrites the first.
  if (co_await std::move(existing)) co_return false;
  auto adding = data.taskDB->addTaskUndoable(task.id, task, task.projectID, std::move(sectionID), false);
  co_await std::move(adding);
  co_return true;
}

Platform::Async<bool> AIChangeApplier::applyTaskUpdate(AIChangeProposal proposal, DataManager data) {
  if (!proposal.beforeTask || !proposal.afterTask) co_return false;
  const TaskDo& before = *proposal.beforeTask;
  const TaskDo& after = *proposal.afterTask;
  if (before.id.empty() || after.sectionID.empty()) refuse(Code::malformed);
  if (after.id != before.id) refuse(Code::mismatchedRecords);
  // Runs before the store is read, because it compares the two halves of the proposal only with
  // each other.
  if (!changesOnlyEditableFields(before, after)) refuse(Code::fieldNotChangeable);
  auto reading = data.taskDB->fetchTask(before.id);
  const auto stored = co_await std::move(reading);
  if (!stored) refuse(Code::taskNotFound);
  // All fields are compared before the first write, so a conflict in any of them throws while the
  // task is still untouched.
  TaskWrites writes = pendingTaskWrites(before, after, *stored);
  if (!writes.any()) co_return false;

  // A target that is not a built-in list may be a section or a project. The project is looked up
  // only when no section has that id, and the move is refused when neither exists.
  if (writes.moveTo && !TaskListID::isBuiltIn(*writes.moveTo)) {
    auto sectionReading = storedSection(*writes.moveTo);
    const bool isSection = (co_await std::move(sectionReading)).has_value();
    bool isProject = false;
    if (!isSection) {
      auto looking = isStoredProject(data, *writes.moveTo);
      isProject = co_await std::move(looking);
    }
    if (!isSection && !isProject) refuse(Code::unknownMoveTarget);
  }

  const auto& tasks = data.taskDB;
  // Reopened and moved: back out of the completed list first, so the move places the open task.
  if (writes.done == false) {
    // The wanted state is optional, and an empty one equals neither false nor true, so an
    // unchanged state skips both this step and the completion at the end.
    auto reopening = tasks->reopenTaskBody(before.id);
    co_await std::move(reopening);
  }
  if (writes.moveTo) {
    auto moving = tasks->moveTask(before.id, *writes.moveTo);
    co_await std::move(moving);
  }
  if (writes.hasChange) {
    auto modifying = tasks->modifyTask(before.id, writes.change, now());
    co_await std::move(modifying);
  }
  // Completed and moved: completed from its new place, which the completed list remembers.
  if (writes.done == true) {
    auto completing = tasks->completeTaskBody(before.id);
    co_await std::move(completing);
  }
  co_return true;
}

// Gives back the id returned by the calendar service, or nothing when the proposal carries no
// event. A calendar that cannot be written to throws before anything is sent.
Platform::Async<std::optional<std::string>> AIChangeApplier::applyEventCreate(AIChangeProposal proposal) {
  if (!proposal.afterEvent) co_return std::nullopt;
  const ZelCore::Event event = makeProposedEvent(ProposedEventFields::of(*proposal.afterEvent));
  if (event.id.empty() || event.calendarID.empty()) refuse(Code::malformed);
  requireWritableCalendar(event.calendarID, event.source);
  auto creating = createEvent(event);
  co_return co_await std::move(creating);
}

// Every source that is not Google goes to the Apple calendar control.
Platform::Async<std::string> AIChangeApplier::createEvent(ZelCore::Event event) {
  if (event.source.isGoogle()) {
    auto adding = Platform::Dependency<GoogleCalendarControlKey>{}()->addEvent(std::move(event));
    co_return co_await std::move(adding);
  }
  auto adding = Platform::Dependency<AppleCalendarControlKey>{}()->addEvent(std::move(event));
  co_return co_await std::move(adding);
}

std::vector<CalendarEventField> AIChangeApplier::eventFieldChanges(const ZelCore::Event& before,
                                                                   const ZelCore::Event& after) {
  std::vector<CalendarEventField> changes;
  if (before.title != after.title) changes.push_back({CalendarEventField::Summary{after.title}});
  if (before.notes != after.notes) changes.push_back({CalendarEventField::Description{after.notes}});
  // An absent new location means no change rather than removal: from "Room 1" to absent adds
  // nothing, while from absent to "Room 2" adds an entry.
  if (after.location && before.location != after.location) {
    changes.push_back({CalendarEventField::Location{*after.location}});
  }
  if (before.startDate != after.startDate) changes.push_back({CalendarEventField::StartDate{after.startDate}});
  if (before.endDate != after.endDate) changes.push_back({CalendarEventField::EndDate{after.endDate}});
  return changes;
}

Platform::Async<bool> AIChangeApplier::applyEventUpdate(AIChangeProposal proposal) {
  if (!proposal.beforeEvent || !proposal.afterEvent) co_return false;
  const ZelCore::Event& before = *proposal.beforeEvent;
  const ZelCore::Event& after = *proposal.afterEvent;
  if (before.id.empty() || before.calendarID.empty()) refuse(Code::malformed);
  const auto events = Platform::Shared(SharedKeys::allEvents).value();
  const auto* found = events.find(before.id);
  if (!found) refuse(Code::eventNotFound);
  // The checks and the later update both use this one copy, so they agree on the event even if the
  // shared list changes while the update is awaited.
  const ZelCore::Event stored = *found;
  const auto sameItem = [](const ZelCore::Event& a, const ZelCore::Event& b) {
    return a.id == b.id && a.eventID == b.eventID && a.calendarID == b.calendarID && a.source == b.source;
  };
  // The proposal's two events must name the same item, and the stored one must match it as well.
  // Sharing an id is not enough: the event id, calendar and source are compared too.
  if (!sameItem(before, after) || !sameItem(before, stored)) refuse(Code::mismatchedRecords);
  requireWritableCalendar(stored.calendarID, stored.source);

  // Only the changes still to be made, each checked against the event as it stands.
  std::vector<CalendarEventField> fields;
  for (auto& field : eventFieldChanges(before, after)) {
    // The type of the change selects which field of the three events to compare. A conflict throws
    // from inside the visit, before any update is sent, so the event is not changed in part.
    const bool write = std::visit(
        [&](const auto& change) {
          using Change = std::decay_t<decltype(change)>;
          if constexpr (std::is_same_v<Change, CalendarEventField::Summary>) {
            return eventNeedsWrite(before.title, after.title, stored.title);
          } else if constexpr (std::is_same_v<Change, CalendarEventField::Description>) {
            return eventNeedsWrite(before.notes, after.notes, stored.notes);
          } else if constexpr (std::is_same_v<Change, CalendarEventField::Location>) {
            return eventNeedsWrite(before.location, after.location, stored.location);
          } else if constexpr (std::is_same_v<Change, CalendarEventField::StartDate>) {
            return eventNeedsWrite(before.startDate, after.startDate, stored.startDate);
          } else if constexpr (std::is_same_v<Change, CalendarEventField::EndDate>) {
            return eventNeedsWrite(before.endDate, after.endDate, stored.endDate);
          } else {
            return false;
          }
        },
        field.change);
    if (write) fields.push_back(std::move(field));
  }
  if (fields.empty()) co_return false;
  // The stored event is passed along with only the remaining fields, so details that the proposal
  // did not touch are not sent as changes.
  auto updating = CalendarManager::updateEvent(stored, std::move(fields));
  co_await std::move(updating);
  co_return true;
}

Platform::Async<bool> AIChangeApplier::applySectionCreate(AIChangeProposal proposal, DataManager data) {
  if (!proposal.afterSection) co_return false;
  const ZelCore::ProjectSection section = makeProposedSection(ProposedSectionFields::of(*proposal.afterSection));
  if (section.id.empty() || section.projectID.empty()) refuse(Code::malformed);
  if (section.projectID != TaskListID::inbox) {
    auto looking = isStoredProject(data, section.projectID);
    if (!co_await std::move(looking)) refuse(Code::unknownProject);
  }
  auto existing = storedSection(section.id);
  // An existing section is left as it is. Without this check the upsert below could replace it
  // with the proposed one.
  if (co_await std::move(existing)) co_return false;
  auto storing = data.sectionDB->upsertSection(section);
  co_await std::move(storing);
  // Announced only after the write has finished, and whichever path led here, since sections have
  // no separate announcing variant.
  auto announcing = announce("section", section.id);
  co_await std::move(announcing);
  co_return true;
}

Platform::Async<bool> AIChangeApplier::applyTaskCreateAndNotify(AIChangeProposal proposal, DataManager data) {
  // Read before the proposal is moved into the call below. If there is no task the id stays empty,
  // but then the apply returns false and nothing is announced.
  const std::string id = proposal.afterTask ? proposal.afterTask->id : std::string();
  auto applying = applyTaskCreate(std::move(proposal), std::move(data));
  if (!co_await std::move(applying)) co_return false;
  auto announcing = announce("task", id);
  co_await std::move(announcing);
  co_return true;
}

Platform::Async<bool> AIChangeApplier::applyEventCreateAndNotify(AIChangeProposal proposal) {
  auto applying = applyEventCreate(std::move(proposal));
  const auto id = co_await std::move(applying);
  if (!id) co_return false;
  // Announces the id that the calendar service returned, not the one in the proposal.
  auto announcing = announce("event", *id);
  co_await std::move(announcing);
  co_return true;
}

Platform::Async<void> AIChangeApplier::notifyItemsCreated(std::string type, std::vector<std::string> ids) {
  // Posted on the main actor. For one new task T1 the payload is {"type": "task", "ids": ["T1"]}.
  // The closure owns both values, as it may run after the caller's arguments are gone.
  auto posting = Platform::MainActor::run([type = std::move(type), ids = std::move(ids)] {
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["type"] = type;
    payload["ids"] = ids;
    Platform::NotificationCenter::defaultCenter().post("ai.items.created", std::move(payload));
  });
  co_await std::move(posting);
}

// -- the pending store

bool AIChangeApplier::claim(const Platform::UUID& id) {
  // Testing and marking happen under one lock, so of two callers with the same id only one gets
  // true. Whoever gets true has to release the id or keep it on purpose.
  return Platform::Shared(AIChangeProposalKeys::applyingAIChangeProposals).withLock([&id](std::set<Platform::UUID>& claims) {
    return claims.insert(id).second;
  });
}

void AIChangeApplier::release(const Platform::UUID& id) {
  Platform::Shared(AIChangeProposalKeys::applyingAIChangeProposals).withLock([&id](std::set<Platform::UUID>& claims) {
    claims.erase(id);
  });
}

bool AIChangeApplier::removePending(const Platform::UUID& id) {
  return Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals).remove(id);
}

void AIChangeApplier::clearPending() {
  // Empties the proposals only; claims on ids that are being applied stay in place.
  Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals).withLock([](auto& pending) {
    pending = Platform::IdentifiedArray<AIChangeProposal>();
  });
}

namespace {

// Releases a claim however the apply ends, unless it is kept.
struct ClaimRelease {
  Platform::UUID id;
  bool kept = false;
  // Also runs when the apply throws, so a failed proposal can be claimed and tried again.
  ~ClaimRelease() {
    if (!kept) AIChangeApplier::release(id);
  }
};

}  // namespace

Platform::Async<AIChangeApplier::PendingOutcome::Kind> AIChangeApplier::applyPending(Platform::UUID id,
                                                                                   AppliedClaim claimOnSuccess) {
  using Kind = PendingOutcome::Kind;
  const auto pending = Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals).value();
  const auto* found = pending.find(id);
  if (!found) co_return Kind::skipped;
  // The releasing object is created only after the claim succeeds. Created earlier, it would give
  // up another caller's claim when this one fails.
  if (!claim(id)) co_return Kind::skipped;
  ClaimRelease releasing{id};
  auto applying = applyByKind(*found, Platform::Dependency<DataManagerKey>{}(), true);
  co_await std::move(applying);
  // Reached only if the apply did not throw, so a refused proposal stays pending.
  removePending(id);
  // Set last, so that a claim is held only after success; a held one makes further calls with this
  // id return skipped until it is released.
  releasing.kept = claimOnSuccess == AppliedClaim::held;
  co_return Kind::applied;
}

Platform::Async<std::vector<AIChangeApplier::PendingOutcome>> AIChangeApplier::applyAllPending(
    std::optional<std::vector<Platform::UUID>> ids, AppliedClaim claimOnSuccess) {
  // No list means every proposal pending at this moment, whereas an empty list means none. The ids
  // are collected first because each success removes an entry from the store.
  if (!ids) {
    ids.emplace();
    for (const auto& proposal : Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals).value()) {
      ids->push_back(proposal.id);
    }
  }
  std::vector<PendingOutcome> outcomes;
  outcomes.reserve(ids->size());
  for (const auto& id : *ids) {
    PendingOutcome outcome{id};
    // A failure is recorded for its own id and the loop goes on. For the ids A, B, A where B is
    // refused, the outcomes are applied, failed and skipped, since the first A has already left
    // the store.
    try {
      auto applying = applyPending(id, claimOnSuccess);
      outcome.kind = co_await std::move(applying);
    } catch (const std::exception& error) {
      outcome.kind = PendingOutcome::Kind::failed;
      outcome.error = error.what();
    }
    outcomes.push_back(std::move(outcome));
  }
  co_return outcomes;
}

}  // namespace Vorna
