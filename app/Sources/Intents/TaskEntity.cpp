/*
 * Builds a task's subtitle from its section and project names and writes the task as one JSON
 * line, leaving out what is absent.
 */
#include "app/Sources/Intents/TaskEntity.hpp"

#include <algorithm>
#include <vector>

#include "platform/Base/Json.hpp"

namespace Vorna {

std::optional<std::string> TaskEntity::subtitleText() const {
  std::vector<std::string> taken;
  for (const auto* name : {&sectionName, &projectName}) {
    // Section "Bills" in project "Home" gives "Bills · Home", while "Home" in "Home" gives just
    // "Home". The comparison is exact, so names differing in case both stay.
    if (name->has_value() && std::find(taken.begin(), taken.end(), **name) == taken.end()) taken.push_back(**name);
  }
  if (taken.empty()) return std::nullopt;
  std::string text = taken.front();
  for (std::size_t i = 1; i < taken.size(); ++i) text += " · " + taken[i];
  return text;
}

std::string TaskEntity::jsonLine() const {
  Platform::Json json = Platform::Json::object();
  json["id"] = id;
  json["title"] = title;
  if (projectName) json["projectName"] = *projectName;
  if (sectionName) json["sectionName"] = *sectionName;
  if (const auto subtitle = subtitleText()) json["subtitle"] = *subtitle;
  return json.dump(-1, ' ', false, Platform::Json::error_handler_t::replace);
}

}  // namespace Vorna
