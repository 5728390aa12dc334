/*
 * Looks up sections by id, by title or as suggestions. Each lookup reads the stored sections
 * through allSections() and then narrows or sorts the list in memory.
 */
#include "app/Sources/Intents/SectionQuery.hpp"

#include <algorithm>

#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Intents/IntentSearch.hpp"
#include "platform/Dependencies/DependencyValues.hpp"

namespace Vorna {
namespace {

// Takes the shared pointer by value, so the coroutine's frame keeps the store alive during the
// fetch.
Platform::Async<std::vector<SectionEntity>> allSections(std::shared_ptr<ModelActorDatabase> store) {
  std::vector<SectionEntity> entities;
  for (const auto& section : co_await store->fetchSections()) entities.push_back(SectionEntity::from(section));
  co_return entities;
}

}  // namespace

SectionQuery::SectionQuery() : swiftData(Platform::Dependency<SwiftDataKey>{}()) {}

// Filters the stored list, so results keep store order, and unknown or repeated ids add nothing.
Platform::Async<std::vector<SectionEntity>> SectionQuery::entities(std::vector<std::string> identifiers) const {
  auto sections = co_await allSections(swiftData);
  std::erase_if(sections, [&](const SectionEntity& section) {
    return std::find(identifiers.begin(), identifiers.end(), section.id) == identifiers.end();
  });
  co_return sections;
}

Platform::Async<std::vector<SectionEntity>> SectionQuery::suggestedEntities() const {
  auto sections = co_await allSections(swiftData);
  IntentSearch::sortByTitle(sections);
  // Cutting after the sort keeps the first titles: of 11 sections the last three by title go.
  if (sections.size() > suggestionLimit) sections.resize(suggestionLimit);
  co_return sections;
}

// Not cut to suggestionLimit, and blank text gives an empty list.
Platform::Async<std::vector<SectionEntity>> SectionQuery::entitiesMatching(std::string text) const {
  auto sections = co_await allSections(swiftData);
  const auto needle = IntentSearch::needle(text);
  std::erase_if(sections, [&](const SectionEntity& section) { return !IntentSearch::matches(section.title, needle); });
  co_return sections;
}

}  // namespace Vorna
