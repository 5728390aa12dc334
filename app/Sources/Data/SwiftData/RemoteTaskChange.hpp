#pragma once

#include <optional>

#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

// One task change heard from the cloud, already decrypted: a task to apply by the freshness rule,
// or one whose record goes.
struct RemoteTaskChange {
  enum class Kind { apply, remove };
  Kind kind = Kind::apply;
  ZelCore::TaskDo task;
  // A removal weighed against the copy stored here, whose stamp was `weighedStamp` (none: it had
  // none): a copy saved since with a later stamp stays, for the next pull to weigh against the
  // deletion. Unweighed, the record goes whatever is stored.
  bool weighed = false;
  std::optional<Platform::Date> weighedStamp;
};

}  // namespace Vorna
