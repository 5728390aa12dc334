#pragma once

#include <cstdint>

#include "platform/Persistence/GroupTally.hpp"

namespace Vorna {

// What the task-limit check remembers between saves: whether every list counted toward its own
// project when last looked, with the stamps of the store's list and section tallies it was seen
// at. While no list has appeared and no section has changed since, a list that counted toward its
// own project still does (a list that emptied meanwhile changes nothing). The store actor owns one
// and touches it only in its own turns.
struct WorkspaceLimitMemo {
  std::uint64_t listsAppeared = 0;
  Platform::GroupTally::Stamps sections;
  bool everyListCountsTowardItsProject = false;
};

}  // namespace Vorna
