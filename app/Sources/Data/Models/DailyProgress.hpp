#pragma once

#include <cstdint>
#include <string>

#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"

namespace Vorna {

// How many tasks the user completed on one calendar day.
struct DailyProgress {
  std::string id;
  Platform::Date date;  // the first moment of the day, in the user's calendar
  std::int64_t tasksCompleted = 0;

  // Stores the start of `day`'s day in the user's current calendar. A fresh random id unless given.
  DailyProgress(Platform::Date day, std::int64_t completed);
  DailyProgress(std::string progressID, Platform::Date day, std::int64_t completed);

  bool operator==(const DailyProgress&) const = default;

  // Keys "id", "date", "tasksCompleted", all required. A decoded record keeps its date exactly as
  // stored.
  Platform::Json toJson() const;
  void encode(Platform::Json& out) const;
  static DailyProgress decode(const Platform::Json& json);

 private:
  struct Stored {};
  DailyProgress(Stored, std::string progressID, Platform::Date storedDate, std::int64_t completed)
      : id(std::move(progressID)), date(storedDate), tasksCompleted(completed) {}
};

}  // namespace Vorna
