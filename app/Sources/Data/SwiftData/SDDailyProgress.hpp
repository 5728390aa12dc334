#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "app/Sources/Data/Models/DailyProgress.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"
#include "platform/Persistence/PersistentModel.hpp"

namespace Vorna::SDSchemaV1 {

// The stored count of one day's completed tasks. Two records are equal (and hash alike) when their
// ids are.
class SDDailyProgress {
 public:
  // Stores the start of `date`'s day in the user's current calendar.
  SDDailyProgress(Platform::Date date, std::int64_t tasksCompleted, std::string id);

  // Keeps the value's date exactly.
  static SDDailyProgress initFromDailyProgress(const DailyProgress& progress);
  void update(const DailyProgress& progress);
  // Dated at the start of the stored date's day; the record keeps its own date.
  DailyProgress toDailyProgress() const;

  // "date", "tasksCompleted", "id". Reading requires "date" (kept as read); a missing count is 0, a
  // missing id a new UUID.
  Platform::Json toJson() const;
  void encode(Platform::Json& out) const;
  static SDDailyProgress decode(const Platform::Json& json);

  static const Platform::EntitySchema& entitySchema();
  Platform::RecordValues persistentValues() const;
  static SDDailyProgress fromPersistentValues(const Platform::RecordValues& values);

  Platform::Date date;
  std::int64_t tasksCompleted = 0;
  std::string id;

  Platform::PersistentIdentifier persistentModelID = Platform::PersistentIdentifier::makeDetached();

  bool operator==(const SDDailyProgress& other) const { return id == other.id; }

 private:
  struct Exact {};
  SDDailyProgress(Exact, Platform::Date date, std::int64_t tasksCompleted, std::string id);
};

}  // namespace Vorna::SDSchemaV1

namespace Vorna {
using SDDailyProgress = SDSchemaV1::SDDailyProgress;
}

template <>
struct std::hash<Vorna::SDSchemaV1::SDDailyProgress> {
  std::size_t operator()(const Vorna::SDSchemaV1::SDDailyProgress& progress) const noexcept {
    return std::hash<std::string>{}(progress.id);
  }
};
