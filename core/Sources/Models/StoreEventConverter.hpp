#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Sources/Models/Event.hpp"

namespace Platform {
class StoreEvent;
}

namespace ZelCore {

// Converts the events of one store query. The occurrences of a series share their repeat rules
// and their calendar with each other (the store hands them out shared), so the rule lines and the
// calendar colour are worked out once per series and calendar rather than once per occurrence.
// Each result equals Event::fromEventKit of the same store event. Lives for one query: the store
// events it saw must outlive it.
class StoreEventConverter {
 public:
  Event convert(const Platform::StoreEvent& event, std::optional<std::string> id = std::nullopt);
  // The same into a new (default) event, such as a list's new last element, so a long list is
  // filled without moving each event into it.
  void convert(const Platform::StoreEvent& event, std::optional<std::string> id, Event& result);

 private:
  std::unordered_map<const void*, std::vector<std::string>> ruleLines_;
  std::unordered_map<const void*, std::string> colours_;
};

}  // namespace ZelCore
