/*
 * Copies the project fields that intents show and writes them as one JSON line.
 */
#include "app/Sources/Intents/ProjectEntity.hpp"

#include "core/Sources/Models/Project.hpp"
#include "platform/Base/Json.hpp"

namespace Vorna {

ProjectEntity ProjectEntity::from(const ZelCore::Project& project) {
  return {project.id, project.title, project.color, project.icon};
}

std::string ProjectEntity::jsonLine() const {
  Platform::Json json = Platform::Json::object();
  json["id"] = id;
  json["title"] = title;
  json["colorHex"] = colorHex;
  json["icon"] = icon;
  // An indent of -1 keeps the object on one line, and invalid UTF-8 is replaced instead of making
  // dump() throw.
  return json.dump(-1, ' ', false, Platform::Json::error_handler_t::replace);
}

}  // namespace Vorna
