#pragma once

#include <string>
#include <utility>

#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna::Testing {

// A plain inbox task the tests of the real program put in its store before starting it.
inline ZelCore::TaskDo storedInboxTask(std::string id) {
  ZelCore::TaskDo::Fields fields;
  fields.id = std::move(id);
  fields.projectID = fields.sectionID = "inbox";
  fields.title = "Stored " + fields.id;
  fields.creationDate = Platform::Date(600'000'000);
  return ZelCore::TaskDo(std::move(fields));
}

}  // namespace Vorna::Testing
