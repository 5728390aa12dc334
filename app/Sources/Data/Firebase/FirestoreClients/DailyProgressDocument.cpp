/*
 * Converts a daily progress record to its cloud document and back, with dates carried as
 * timestamps. An upload goes through `of` and then `encode`; a download goes through `decode` and
 * then `progress`, which drops the owner, the stamps and the flag.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/DailyProgressDocument.hpp"

#include "platform/Cloud/FieldReaders.hpp"

namespace Vorna {

using Platform::Cloud::readField;
using Platform::Cloud::readOptionalField;
using Platform::Cloud::Timestamp;

DailyProgressDocument DailyProgressDocument::of(const DailyProgress& progress, const std::string& userID,
                                                Platform::Date now) {
  // The values follow the member order of the struct. Neighbours share a type (id and userID, the
  // two stamps), so a reordering there could compile and still swap them. Both stamps get `now`,
  // so a repeated upload carries a new "createdAt" too.
  return {progress.id, userID, progress.date, progress.tasksCompleted, now, now, false};
}

DailyProgress DailyProgressDocument::progress(const Platform::Calendar& calendar) const {
  // A stored date of 15:30 comes back as the start of that day in `calendar`, so the calendar's
  // time zone decides which day it is.
  return DailyProgress(id, calendar.startOfDay(date), tasksCompleted);
}

Platform::Cloud::Map DailyProgressDocument::encode() const {
  Platform::Cloud::Map fields{{"id", id},
                              {"userID", userID},
                              {"date", Timestamp::fromDate(date)},
                              {"tasksCompleted", tasksCompleted},
                              {"createdAt", Timestamp::fromDate(createdAt)},
                              {"isEncrypted", isEncrypted}};
  if (updatedAt) fields.emplace("updatedAt", Timestamp::fromDate(*updatedAt));
  return fields;
}

DailyProgressDocument DailyProgressDocument::decode(const Platform::Cloud::Map& fields) {
  DailyProgressDocument document;
  document.id = readField<std::string>(fields, "id");
  document.userID = readField<std::string>(fields, "userID");
  document.date = readField<Timestamp>(fields, "date").date();
  document.tasksCompleted = readField<std::int64_t>(fields, "tasksCompleted");
  document.createdAt = readField<Timestamp>(fields, "createdAt").date();
  if (const auto updated = readOptionalField<Timestamp>(fields, "updatedAt")) document.updatedAt = updated->date();
  document.isEncrypted = readField<bool>(fields, "isEncrypted");
  return document;
}

}  // namespace Vorna
