/*
 * Converts tasks to and from cloud fields by way of their JSON form. Both directions share one
 * list of date keys, so a new date field has to be added there to be treated as a date each way.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/TaskDocument.hpp"

#include "app/Sources/Data/Firebase/FirestoreClients/RecordDocument.hpp"
#include "platform/Base/Json.hpp"

namespace Vorna {

// The task's dates and its attachments' "createdAt".
#define VORNA_TASK_DATE_KEYS                                                                                     \
  {"creationDate", "completionDate", "deadline", "deletionDate", "endDate", "endRepeatDate", "lastRepeatDate", \
   "reminder", "startDate", "updatedAt", "createdAt"}

Platform::Cloud::Map TaskDocument::encode(const ZelCore::TaskDo& task) {
  return RecordDocument::fields(task.toJson(), VORNA_TASK_DATE_KEYS);
}

ZelCore::TaskDo TaskDocument::decode(const Platform::Cloud::Map& fields) {
  return ZelCore::TaskDo::decode(RecordDocument::record(fields, VORNA_TASK_DATE_KEYS));
}

bool TaskDocument::fitsInOneDocument(const ZelCore::TaskDo& task) {
  // Sealing's size depends on the texts' lengths alone, not on the code.
  auto sealed = task;
  // A task already sealed is measured as it is; sealing it twice would overstate its size.
  if (!sealed.isEncrypted) sealed.encryptFields("size check");
  // The owner's id counts toward the size, so 64 characters are allowed for it.
  sealed.userID = std::string(64, 'u');
  return RecordDocument::fitsInOneDocument(encode(sealed));
}

#undef VORNA_TASK_DATE_KEYS

}  // namespace Vorna
