/*
 * Builds tasks, events, sections and change proposals for tests from a few arguments. The items go
 * through the same template functions as proposed ones, with a fixed time, so their dates are the
 * same in each run. The proposal builders start from one common base and fill in the before and
 * after sides that their kind needs.
 */
#pragma once

#include <string>

#include "app/Sources/Intelligence/AIChangeProposal.hpp"
#include "app/Sources/Intelligence/AIChangeProposalTemplates.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/UUID.hpp"

namespace Vorna::ProposalFixtures {

inline constexpr Platform::Date now{786'000'000.0};

inline ZelCore::TaskDo task(std::string id, std::string title, std::string projectID = "inbox",
                            std::string sectionID = "") {
  // An unset section falls back to the project's id, so a task made from id and title alone has
  // "inbox" for both. This must come before projectID is moved from below.
  if (sectionID.empty()) sectionID = projectID;
  return makeProposedTask({.id = std::move(id), .title = std::move(title), .projectID = std::move(projectID),
                           .sectionID = std::move(sectionID), .now = now});
}

// The id is copied rather than moved because the event id is derived from it: "e1" gives "ek-e1".
// The event starts an hour after now and lasts an hour.
inline ZelCore::Event event(std::string id, std::string title, std::string calendarID = "cal-local",
                            ZelCore::CalendarSource source = ZelCore::CalendarSource::appleCalendar()) {
  return makeProposedEvent({.id = id,
                            .eventID = "ek-" + id,
                            .calendarID = std::move(calendarID),
                            .color = "#3E95FF",
                            .source = std::move(source),
                            .title = std::move(title),
                            .startDate = now.addingTimeInterval(3600),
                            .endDate = now.addingTimeInterval(7200)});
}

inline ZelCore::ProjectSection section(std::string id, std::string title, std::string projectID = "inbox") {
  return makeProposedSection({.id = std::move(id), .projectID = std::move(projectID), .title = std::move(title)});
}

// Sets just the kind and the creation time; the id, the status and both sides keep their defaults
// until a caller changes them.
inline AIChangeProposal proposal(AIChangeProposalKind kind) {
  AIChangeProposal made;
  made.kind = kind;
  made.createdAt = now;
  return made;
}

// A creation has no earlier state, so the before side stays unset.
inline AIChangeProposal taskCreate(ZelCore::TaskDo after) {
  auto made = proposal(AIChangeProposalKind::taskCreate);
  made.afterTask = std::move(after);
  return made;
}

// Takes both states as given and does not check that they share an id; that is up to the caller.
inline AIChangeProposal taskUpdate(ZelCore::TaskDo before, ZelCore::TaskDo after) {
  auto made = proposal(AIChangeProposalKind::taskUpdate);
  made.beforeTask = std::move(before);
  made.afterTask = std::move(after);
  return made;
}

inline AIChangeProposal eventCreate(ZelCore::Event after) {
  auto made = proposal(AIChangeProposalKind::eventCreate);
  made.afterEvent = std::move(after);
  return made;
}

inline AIChangeProposal eventUpdate(ZelCore::Event before, ZelCore::Event after) {
  auto made = proposal(AIChangeProposalKind::eventUpdate);
  made.beforeEvent = std::move(before);
  made.afterEvent = std::move(after);
  return made;
}

inline AIChangeProposal sectionCreate(ZelCore::ProjectSection after) {
  auto made = proposal(AIChangeProposalKind::sectionCreate);
  made.afterSection = std::move(after);
  return made;
}

}  // namespace Vorna::ProposalFixtures
