/*
 * Decides where a new tray task is filed and builds that task. forPage picks the destination from
 * the page and the width ratio, and makeTask turns it into an empty task without storing it.
 */
#include "app/Sources/Navigation/MacTray/MacTrayTaskCreationDestination.hpp"

namespace Vorna {

MacTrayTaskCreationDestination MacTrayTaskCreationDestination::forPage(const Panel& page, double ratio,
                                                                       Platform::Date now) {
  if (page.kind == Panel::Kind::today) return {"inbox", "inbox", now};
  // Exactly 0 means the lists are folded away: the new task would land where it cannot be seen.
  const bool listedProject = page.kind == Panel::Kind::project && page.id != "completed" && page.id != "deleted";
  // With page id "p1" and ratio 0.3 both ids become "p1", the project's id standing in as the
  // section id. With ratio 0 the same page gives the inbox.
  if (listedProject && ratio != 0) return {page.id, page.id, std::nullopt};
  return {"inbox", "inbox", std::nullopt};
}

ZelCore::TaskDo MacTrayTaskCreationDestination::makeTask(std::string id, Platform::Date now) const {
  ZelCore::TaskDo::Fields fields;
  fields.id = std::move(id);
  fields.projectID = projectID;
  fields.sectionID = sectionID;
  fields.beforeDoneProjectID = projectID;
  fields.beforeDoneSectionID = sectionID;
  fields.startDate = startDate;
  fields.startDateIncludesTime = false;
  fields.creationDate = now;
  fields.coins = 1;
  fields.priority = 1;
  fields.index = 0;
  fields.isRepeating = false;
  return ZelCore::TaskDo(std::move(fields));
}

}  // namespace Vorna
