#pragma once

// The moment of the action whose value each field of each stored record last received. Saves
// start on the pool and may reach the store actor out of order; a field whose remembered moment is
// later than a save's is left alone by that save, so the last action's value stays.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

#include "app/Sources/Data/SwiftData/FieldMomentsKey.hpp"
#include "platform/Base/Date.hpp"

namespace Vorna {

class FieldMoments {
 public:
  // True, and `moment` remembered, when no later moment is remembered for the field of the record
  // of that kind ("task", "project", "area").
  bool admit(std::string_view kind, std::string_view id, int field, Platform::Date moment);

 private:
  std::mutex mutex_;
  std::map<std::tuple<std::string, std::string, int>, Platform::Date, std::less<>> moments_;
};

}  // namespace Vorna
