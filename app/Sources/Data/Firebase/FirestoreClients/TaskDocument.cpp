#include "app/Sources/Data/Firebase/FirestoreClients/TaskDocument.hpp"

#include "app/Sources/Data/Firebase/FirestoreClients/RecordDocument.hpp"
#include "platform/Base/Json.hpp"

namespace Vorna {

Platform::Cloud::Map TaskDocument::encode(const ZelCore::TaskDo& task) {
  return RecordDocument::fields(task.toJson(), {"creationDate", "completionDate", "deadline", "deletionDate", "endDate",
                                                "endRepeatDate", "lastRepeatDate", "reminder", "startDate", "updatedAt",
                                                "createdAt"});
}

ZelCore::TaskDo TaskDocument::decode(const Platform::Cloud::Map& fields) {
  return ZelCore::TaskDo::decode(RecordDocument::record(fields));
}

}  // namespace Vorna
