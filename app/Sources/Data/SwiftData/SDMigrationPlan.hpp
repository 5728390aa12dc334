#pragma once

#include <vector>

#include "platform/Persistence/SchemaVersion.hpp"

namespace Vorna {

// How stores of older schema versions would be brought to the current one. There is one version and
// no step, so a store of any other version does not open (and is moved aside, never converted).
struct SDMigrationPlan {
  struct Stage {
    Platform::SchemaVersion from;
    Platform::SchemaVersion to;
  };

  static std::vector<Platform::SchemaVersion> schemas();  // { SDSchemaV1 }
  static std::vector<Stage> stages() { return {}; }
};

}  // namespace Vorna
