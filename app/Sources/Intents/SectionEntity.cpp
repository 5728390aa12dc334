/*
 * Copies a section's id, title and project id and writes them as one JSON line.
 */
#include "app/Sources/Intents/SectionEntity.hpp"

#include "core/Sources/Models/Project.hpp"
#include "platform/Base/Json.hpp"

namespace Vorna {

SectionEntity SectionEntity::from(const ZelCore::ProjectSection& section) {
  return {section.id, section.title, section.projectID};
}

std::string SectionEntity::jsonLine() const {
  Platform::Json json = Platform::Json::object();
  json["id"] = id;
  json["title"] = title;
  json["projectID"] = projectID;
  // Invalid UTF-8 in a title is replaced, since dump() would otherwise throw.
  return json.dump(-1, ' ', false, Platform::Json::error_handler_t::replace);
}

}  // namespace Vorna
