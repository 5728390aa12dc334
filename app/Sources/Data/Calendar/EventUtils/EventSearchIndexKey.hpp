#pragma once

#include <memory>
#include <string_view>

namespace Vorna {

class EventSearchIndex;

// The process's index, kept while the program runs; a test gets a fresh one.
struct EventSearchIndexKey {
  using Value = std::shared_ptr<EventSearchIndex>;
  static constexpr std::string_view name = "eventSearchIndex";
  static Value liveValue();
  static Value testValue();
};

}  // namespace Vorna
