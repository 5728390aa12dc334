#pragma once

#include "core/Sources/Models/TaskDo.hpp"

namespace Vorna {

// One task change heard from the cloud, already decrypted: a task to apply by the freshness rule,
// or one whose record goes.
struct RemoteTaskChange {
  enum class Kind { apply, remove };
  Kind kind = Kind::apply;
  ZelCore::TaskDo task;
};

}  // namespace Vorna
