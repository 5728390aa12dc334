#pragma once

#include "core/Sources/Models/Project.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

// The section store: project sections are read from and written to the local store here. Keeps no
// state.
class SectionDatabase {
 public:
  const Platform::Logger logger{"SectionDatabase"};

  // Every stored section by index; of two records with one id the later takes the earlier's place.
  [[nodiscard]] Platform::Async<Platform::IdentifiedArray<ZelCore::ProjectSection>> fetchAllSections() const;
};

}  // namespace Vorna
