#pragma once

// What the review views of a change proposal show, as values: the labelled rows of a comparison or
// a creation, and a proposal's header. The views draw these; tests read them without widgets.

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Intelligence/AIChangeProposal.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/UserCalendar.hpp"
#include "core/Sources/Models/UserTag.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

// The collections the rows name things by.
struct ProposalReviewLookup {
  Platform::IdentifiedArray<ZelCore::Project> projects;
  Platform::IdentifiedArray<ZelCore::ProjectSection> sections;
  Platform::IdentifiedArray<ZelCore::UserTag> tags;
  Platform::IdentifiedArray<ZelCore::UserCalendar> calendars;
  bool operator==(const ProposalReviewLookup&) const = default;
};

// One labelled row: the label is a text key; values are shown as they are, "–" for empty text.
struct ProposalDiffRow {
  std::string id;  // the label: unique within one list of rows
  std::string label;
  std::optional<std::string> before;
  std::string after;
  bool operator==(const ProposalDiffRow&) const = default;
};

struct ProposalReviewRows {
  // The text of a key in the user's language, the key itself without a translation.
  static std::string localized(const std::string& key);

  // The placeholder of an empty value.
  static constexpr std::string_view emptyValue = "\u2013";

  // Whether a row shows its old value: present, and not the same text as the new one (canonically
  // equivalent texts count as the same).
  static bool showsBefore(const ProposalDiffRow& row);
  static std::string shown(const std::string& value) { return value.empty() ? std::string(emptyValue) : value; }
  // "<label>: <before> to <after>", or "<label>: <after>" without an old value shown.
  static std::string accessibleName(const ProposalDiffRow& row, const std::string& localizedLabel);

  // Title, Notes, Project, Section, Reminder, Deadline, Start, End, Priority, Tags, Completed: each
  // only when the change writes it.
  static std::vector<ProposalDiffRow> taskComparison(const ZelCore::TaskDo& before, const ZelCore::TaskDo& after,
                                                     const ProposalReviewLookup& lookup);
  // Title, Location, Notes, Start, End, always.
  static std::vector<ProposalDiffRow> eventComparison(const ZelCore::Event& before, const ZelCore::Event& after);
  // Project, Section (in a section), Notes (when set), Reminder, Deadline, Start, End (when set).
  static std::vector<ProposalDiffRow> taskCreation(const ZelCore::TaskDo& task, const ProposalReviewLookup& lookup);
  // Calendar, Notes (when set), Start, End (an all-day event's days without times), Location.
  static std::vector<ProposalDiffRow> eventCreation(const ZelCore::Event& event, const ProposalReviewLookup& lookup);
  // Project.
  static std::vector<ProposalDiffRow> sectionCreation(const ZelCore::ProjectSection& section,
                                                      const ProposalReviewLookup& lookup);
  // The creation rows a proposal shows, or none when it compares (or lacks its record).
  static std::optional<std::vector<ProposalDiffRow>> creationRows(const AIChangeProposal& proposal,
                                                                  const ProposalReviewLookup& lookup);

  // "Task created: <title>", "Task update: <title before>", "Event created: …", "Event update: …",
  // "Section created: …"; the kind's word ("Task", "Event", "Section") stands in for an absent record.
  static std::string header(const AIChangeProposal& proposal);
  // "checklist" for a task update, "calendar" for every other kind.
  static std::string kindSymbol(AIChangeProposalKind kind);

  // The dates as the rows write them, in the local time zone: "dd/MM HH:mm", or "dd/MM" alone.
  static std::string dateText(const std::optional<Platform::Date>& date, bool withTime = true);
};

}  // namespace Vorna
