/*
 * Turns a proposal's records into labelled rows of display text for review. Comparisons pair a
 * before text with an after text, while creation rows carry no before value, and showsBefore uses
 * that difference. creationRows picks the builder for a proposal's kind, and the builders resolve
 * ids to titles through the lookup passed in. Nothing is stored between calls, so rows built from
 * an older lookup keep the titles it had.
 */
#include "app/Sources/Intelligence/ProposalReviewRows.hpp"

#include "app/Sources/Data/SwiftData/TaskListID.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Planner/EventEditor/EventEditorViewValues.hpp"
#include "core/Sources/Utils/DateUtils.hpp"
#include "platform/Base/Text.hpp"

namespace Vorna {
namespace {

// Text that differs only in Unicode composition counts as unchanged: "é" as one code point equals
// "e" followed by a combining accent. The plain comparison comes first and spares the Unicode one
// for identical text.
bool sameReviewText(const std::string& a, const std::string& b) { return a == b || Platform::Text::canonicallyEquivalent(a, b); }

std::string projectTitle(const std::string& id, const ProposalReviewLookup& lookup) {
  // An id the lookup doesn't know reads "Not found" in a comparison, whereas the creation rows
  // fall back to the id itself.
  if (const auto* project = lookup.projects.find(id)) return project->title;
  return ProposalReviewRows::localized("Not found");
}

// Where a task goes: the project of its section, or the project or list its section id names.
std::string destination(const ZelCore::TaskDo& task, const ProposalReviewLookup& lookup) {
  if (const auto* section = lookup.sections.find(task.sectionID)) return section->projectID;
  return task.sectionID;
}

// The section's title; nothing for a task placed in a project or a list without a section.
std::string sectionTitle(const ZelCore::TaskDo& task, const ProposalReviewLookup& lookup) {
  if (const auto* section = lookup.sections.find(task.sectionID)) return section->title;
  // Reached only when the id names no known section. An id that is the task's own project, a
  // built-in list or a known project means the task has no section; any other id is shown as it
  // stands.
  if (task.sectionID == task.projectID || TaskListID::isBuiltIn(task.sectionID) ||
      lookup.projects.find(task.sectionID)) {
    return "";
  }
  return task.sectionID;
}

std::string scheduleText(const std::optional<Platform::Date>& date, bool includesTime) {
  return ProposalReviewRows::dateText(date, includesTime);
}

// Keeps the order of the ids and shows an unknown tag by its id, so no tag drops out of the list
// unnoticed.
std::string tagNames(const std::vector<std::string>& ids, const ProposalReviewLookup& lookup) {
  std::string out;
  for (const auto& id : ids) {
    if (!out.empty()) out += ", ";
    const auto* tag = lookup.tags.find(id);
    out += tag ? tag->name : id;
  }
  return out;
}

// An unset priority gives empty text, which keeps it apart from a priority of 0, shown as "0".
std::string priorityText(const std::optional<std::int64_t>& priority) {
  return priority ? std::to_string(*priority) : std::string();
}

std::string doneText(bool done) { return done ? ProposalReviewRows::localized("Done") : ProposalReviewRows::localized("Not done"); }

// A before value of nullopt means there is nothing to compare with, while an empty string means
// the field was empty. The label is stored as given, untranslated, in the row's first two fields.
ProposalDiffRow reviewRow(const char* label, std::optional<std::string> before, std::string after) {
  return ProposalDiffRow{label, label, std::move(before), std::move(after)};
}

}  // namespace

// A key without a translation is returned unchanged, so the keys must be readable text themselves.
std::string ProposalReviewRows::localized(const std::string& key) {
  return LocalizedStringKey(key).localizedText().value_or(key);
}

// False for creation rows, which have no before value, and for comparison rows whose two texts are
// the same apart from Unicode composition.
bool ProposalReviewRows::showsBefore(const ProposalDiffRow& row) {
  return row.before.has_value() && !sameReviewText(*row.before, row.after);
}

// Follows showsBefore, so the spoken name gives both values only for a row that has a differing
// before value. The label must already be translated by the caller.
std::string ProposalReviewRows::accessibleName(const ProposalDiffRow& row, const std::string& localizedLabel) {
  if (showsBefore(row)) return localizedLabel + ": " + shown(*row.before) + " to " + shown(row.after);
  return localizedLabel + ": " + shown(row.after);
}

std::string ProposalReviewRows::dateText(const std::optional<Platform::Date>& date, bool withTime) {
  // A missing date becomes empty text, so a cleared deadline gives a row with its old date before
  // and an empty after.
  if (!date) return "";
  return ZelCore::friendlyDayText(*date, false, withTime);
}

// Adds a row only for a field that changed, in a fixed order, so two equal tasks give an empty
// list. Titles and notes are compared by sameReviewText, the other fields exactly.
std::vector<ProposalDiffRow> ProposalReviewRows::taskComparison(const ZelCore::TaskDo& before,
                                                                const ZelCore::TaskDo& after,
                                                                const ProposalReviewLookup& lookup) {
  std::vector<ProposalDiffRow> rows;
  if (!sameReviewText(before.title, after.title)) rows.push_back(reviewRow("Title", before.title, after.title));
  if (!sameReviewText(before.notes, after.notes)) rows.push_back(reviewRow("Notes", before.notes, after.notes));
  const auto from = destination(before, lookup);
  const auto to = destination(after, lookup);
  // Compares where the tasks end up, not their projectID. Moving from section s1 to s2 of the same
  // project p1 gives p1 on both sides, so there is no Project row and only the Section row below
  // appears. Moving from s1 to p1 itself also gives just a Section row, with an empty after text.
  if (from != to) rows.push_back(reviewRow("Project", projectTitle(from, lookup), projectTitle(to, lookup)));
  if (before.sectionID != after.sectionID) {
    rows.push_back(reviewRow("Section", sectionTitle(before, lookup), sectionTitle(after, lookup)));
  }
  if (before.reminder != after.reminder) {
    rows.push_back(reviewRow("Reminder", dateText(before.reminder), dateText(after.reminder)));
  }
  if (before.deadline != after.deadline) {
    rows.push_back(reviewRow("Deadline", dateText(before.deadline), dateText(after.deadline)));
  }
  // The time flag counts as a change of its own: the same date switched from a whole day to a set
  // time still gives a row. The End row works the same way.
  if (before.startDate != after.startDate || before.startDateIncludesTime != after.startDateIncludesTime) {
    rows.push_back(reviewRow("Start", scheduleText(before.startDate, before.startDateIncludesTime),
                       scheduleText(after.startDate, after.startDateIncludesTime)));
  }
  if (before.endDate != after.endDate || before.endDateIncludesTime != after.endDateIncludesTime) {
    rows.push_back(reviewRow("End", scheduleText(before.endDate, before.endDateIncludesTime),
                       scheduleText(after.endDate, after.endDateIncludesTime)));
  }
  if (before.priority != after.priority) {
    rows.push_back(reviewRow("Priority", priorityText(before.priority), priorityText(after.priority)));
  }
  // The id lists are compared in order, so the same tags in another order also give a row.
  if (before.tags != after.tags) rows.push_back(reviewRow("Tags", tagNames(before.tags, lookup), tagNames(after.tags, lookup)));
  if (before.done != after.done) rows.push_back(reviewRow("Completed", doneText(before.done), doneText(after.done)));
  return rows;
}

// Unlike taskComparison, this returns the same five rows whether or not a field changed;
// showsBefore then tells which of them differ. Both ends go through shownEndDate, so they are
// compared as the days a reader sees. An event that had no location passes on nullopt, so that row
// has no before value.
std::vector<ProposalDiffRow> ProposalReviewRows::eventComparison(const ZelCore::Event& before,
                                                                 const ZelCore::Event& after) {
  return {
      reviewRow("Title", before.title, after.title),
      reviewRow("Location", before.location, after.location.value_or("")),
      reviewRow("Notes", before.notes, after.notes),
      reviewRow("Start", dateText(before.startDate), dateText(after.startDate)),
      reviewRow("End", dateText(EventEditorViewValues::shownEndDate(before, Platform::Calendar::current())),
                dateText(EventEditorViewValues::shownEndDate(after, Platform::Calendar::current()))),
  };
}

// The Project row is always present, with the id standing in for an unknown project. The other
// rows appear only for fields that are set. The title has no row here; the inline card shows it as
// its own line.
std::vector<ProposalDiffRow> ProposalReviewRows::taskCreation(const ZelCore::TaskDo& task,
                                                              const ProposalReviewLookup& lookup) {
  std::vector<ProposalDiffRow> rows;
  const auto* project = lookup.projects.find(task.projectID);
  rows.push_back(reviewRow("Project", std::nullopt, project ? project->title : task.projectID));
  // A sectionID equal to the projectID means the task sits directly in the project. For a built-in
  // list the ids can differ, and the row then has the empty text sectionTitle gives.
  if (task.sectionID != task.projectID) rows.push_back(reviewRow("Section", std::nullopt, sectionTitle(task, lookup)));
  if (!task.notes.empty()) rows.push_back(reviewRow("Notes", std::nullopt, task.notes));
  if (task.reminder) rows.push_back(reviewRow("Reminder", std::nullopt, dateText(task.reminder)));
  if (task.deadline) rows.push_back(reviewRow("Deadline", std::nullopt, dateText(task.deadline)));
  if (task.startDate) rows.push_back(reviewRow("Start", std::nullopt, scheduleText(task.startDate, task.startDateIncludesTime)));
  if (task.endDate) rows.push_back(reviewRow("End", std::nullopt, scheduleText(task.endDate, task.endDateIncludesTime)));
  return rows;
}

std::vector<ProposalDiffRow> ProposalReviewRows::eventCreation(const ZelCore::Event& event,
                                                               const ProposalReviewLookup& lookup) {
  std::vector<ProposalDiffRow> rows;
  const auto* calendar = lookup.calendars.find(event.calendarID);
  rows.push_back(reviewRow("Calendar", std::nullopt, calendar ? calendar->title : event.calendarID));
  if (!event.notes.empty()) rows.push_back(reviewRow("Notes", std::nullopt, event.notes));
  // All-day events show days without a time, here and in the End row.
  rows.push_back(reviewRow("Start", std::nullopt, dateText(event.startDate, !event.isAllDay)));
  // An all-day event's stored end is the midnight after its last day: the row shows that last day.
  const Platform::Date shownEnd = EventEditorViewValues::shownEndDate(event, Platform::Calendar::current());
  // For an all-day event on 3 May the stored end is midnight on 4 May, and the row reads 3 May.
  rows.push_back(reviewRow("End", std::nullopt, dateText(shownEnd, !event.isAllDay)));
  // The test is for presence, so a location that is set but empty still gets a row, unlike empty
  // notes.
  if (event.location) rows.push_back(reviewRow("Location", std::nullopt, *event.location));
  return rows;
}

std::vector<ProposalDiffRow> ProposalReviewRows::sectionCreation(const ZelCore::ProjectSection& section,
                                                                 const ProposalReviewLookup& lookup) {
  const auto* project = lookup.projects.find(section.projectID);
  return {reviewRow("Project", std::nullopt, project ? project->title : section.projectID)};
}

// Returns nullopt when the proposal isn't a creation: the after record is missing, or a before
// record exists and the change belongs in a comparison. A task or event update without its before
// record is treated as a creation. Sections have no before check.
std::optional<std::vector<ProposalDiffRow>> ProposalReviewRows::creationRows(const AIChangeProposal& proposal,
                                                                            const ProposalReviewLookup& lookup) {
  switch (proposal.kind) {
    case AIChangeProposalKind::taskCreate:
    case AIChangeProposalKind::taskUpdate:
      if (!proposal.afterTask || proposal.beforeTask) return std::nullopt;
      return taskCreation(*proposal.afterTask, lookup);
    case AIChangeProposalKind::eventCreate:
    case AIChangeProposalKind::eventUpdate:
      if (!proposal.afterEvent || proposal.beforeEvent) return std::nullopt;
      return eventCreation(*proposal.afterEvent, lookup);
    case AIChangeProposalKind::sectionCreate:
      if (!proposal.afterSection) return std::nullopt;
      return sectionCreation(*proposal.afterSection, lookup);
  }
  return std::nullopt;
}

std::string ProposalReviewRows::header(const AIChangeProposal& proposal) {
  // The prefix is translated together with its trailing space, so a translation has to keep that
  // space. The fallback word stands in for a missing record only; a record with an empty title
  // leaves the prefix alone.
  const auto titled = [](const char* prefix, const auto& record, const char* fallback) {
    return localized(prefix) + (record ? record->title : localized(fallback));
  };
  switch (proposal.kind) {
    case AIChangeProposalKind::taskCreate: return titled("Task created: ", proposal.afterTask, "Task");
    // Updates are named by the title from before the change: renaming "A" to "B" gives a header
    // ending in "A", the name the user already knows.
    case AIChangeProposalKind::taskUpdate: return titled("Task update: ", proposal.beforeTask, "Task");
    case AIChangeProposalKind::eventCreate: return titled("Event created: ", proposal.afterEvent, "Event");
    case AIChangeProposalKind::eventUpdate: return titled("Event update: ", proposal.beforeEvent, "Event");
    case AIChangeProposalKind::sectionCreate: return titled("Section created: ", proposal.afterSection, "Section");
  }
  return "";
}

std::string ProposalReviewRows::kindSymbol(AIChangeProposalKind kind) {
  return kind == AIChangeProposalKind::taskUpdate ? "checklist" : "calendar";
}

}  // namespace Vorna
