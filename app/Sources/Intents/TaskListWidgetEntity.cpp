/*
 * Makes the Today list and projects into one kind of entity, told apart by isToday and by the form
 * of the id.
 */
#include "app/Sources/Intents/TaskListWidgetEntity.hpp"

#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "core/Sources/DesignSystem/ColorManagerKey.hpp"
#include "core/Sources/Models/Project.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/Text.hpp"

namespace Vorna {

TaskListWidgetEntity TaskListWidgetEntity::today() {
  // The id stays the same in every language; only the title is translated, falling back to
  // "Today".
  return {std::string(todayID), LocalizedStringKey("Today").localizedText().value_or("Today"),
          Platform::Text::uppercased(ZelCore::currentColorManager().yellow), "star.fill", true, std::nullopt};
}

TaskListWidgetEntity TaskListWidgetEntity::from(const ZelCore::Project& project) {
  // Project "inbox" gets the id "task-list.project.inbox", while projectID keeps the bare "inbox".
  // The prefix keeps a project's id from equalling todayID.
  return {std::string(projectPrefix) + project.id, project.title, project.color, project.icon, false, project.id};
}

std::string TaskListWidgetEntity::jsonLine() const {
  Platform::Json json = Platform::Json::object();
  json["id"] = id;
  json["title"] = title;
  json["colorHex"] = colorHex;
  json["icon"] = icon;
  json["isToday"] = isToday;
  if (projectID) json["projectID"] = *projectID;
  return json.dump(-1, ' ', false, Platform::Json::error_handler_t::replace);
}

}  // namespace Vorna
