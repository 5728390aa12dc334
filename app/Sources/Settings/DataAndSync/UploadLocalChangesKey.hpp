#pragma once

#include <functional>
#include <string_view>

#include "platform/Concurrency/Async.hpp"

namespace Vorna {

// The dependency key "uploadLocalChanges": sends the records made while cloud sync was off (areas,
// projects, sections, then tasks); throws at the first kind that fails. Tests put their own.
struct UploadLocalChangesKey {
  using Value = std::function<Platform::Async<void>()>;
  static constexpr std::string_view name = "uploadLocalChanges";
  static Value liveValue();
};

}  // namespace Vorna
