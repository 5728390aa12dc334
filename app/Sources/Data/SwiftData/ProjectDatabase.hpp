#pragma once

#include <optional>
#include <string>

#include "core/Sources/Models/Project.hpp"
#include "platform/Concurrency/Async.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

// The project store: projects are read from and written to the local store here, through the
// store actor of the key `swiftData`. Keeps no state.
class ProjectDatabase {
 public:
  const Platform::Logger logger{"ProjectDatabase"};

  // The three base projects ("inbox", "completed", "deleted"), then every stored project by index;
  // a stored project with a base id, or a second one with the same id, is dropped.
  [[nodiscard]] Platform::Async<Platform::IdentifiedArray<ZelCore::Project>> fetchAllProjects() const;
  // The stored project with the id, or nothing. Only the store is read: the base ids are found only
  // when a stored project carries them.
  [[nodiscard]] Platform::Async<std::optional<ZelCore::Project>> fetchProject(std::string id) const;
};

}  // namespace Vorna
