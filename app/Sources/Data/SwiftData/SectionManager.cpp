#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"

#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna {

Platform::Async<Platform::IdentifiedArray<ZelCore::ProjectSection>> SectionDatabase::fetchAllSections() const {
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  auto reading = db->fetchSections();
  auto stored = co_await std::move(reading);
  Platform::IdentifiedArray<ZelCore::ProjectSection> sections;
  for (auto& section : stored) {
    sections.upsert(std::move(section));
  }
  co_return sections;
}

}  // namespace Vorna
