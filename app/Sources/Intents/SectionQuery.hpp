#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Intents/SectionEntity.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

class ModelActorDatabase;

// Finds the stored sections, in store order.
struct SectionQuery {
  // How many sections are suggested.
  static constexpr std::size_t suggestionLimit = 8;

  std::shared_ptr<ModelActorDatabase> swiftData;

  SectionQuery();
  explicit SectionQuery(std::shared_ptr<ModelActorDatabase> store) : swiftData(std::move(store)) {}

  [[nodiscard]] Platform::Async<std::vector<SectionEntity>> entities(std::vector<std::string> identifiers) const;
  // The first eight by title.
  [[nodiscard]] Platform::Async<std::vector<SectionEntity>> suggestedEntities() const;
  [[nodiscard]] Platform::Async<std::vector<SectionEntity>> entitiesMatching(std::string text) const;
};

}  // namespace Vorna
