/*
 * Remembers the latest admitted moment per record field, checking and updating under one lock.
 */
#include "app/Sources/Data/SwiftData/FieldMoments.hpp"

namespace Vorna {

bool FieldMoments::admit(std::string_view kind, std::string_view id, int field, Platform::Date moment) {
  const std::lock_guard lock(mutex_);
  auto [at, inserted] = moments_.try_emplace({std::string(kind), std::string(id), field}, moment);
  if (inserted) return true;
  // Only a strictly later moment refuses: of two saves with equal moments, the second also passes.
  if (at->second > moment) return false;
  at->second = moment;
  return true;
}

FieldMomentsKey::Value FieldMomentsKey::liveValue() { return std::make_shared<FieldMoments>(); }
FieldMomentsKey::Value FieldMomentsKey::testValue() { return std::make_shared<FieldMoments>(); }

}  // namespace Vorna
