#include "app/Sources/Data/Firebase/FirestoreClients/OversizedRecordReport.hpp"

#include "platform/Cloud/CloudError.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

bool OversizedRecordReport::isTooLarge(const std::exception& error) {
  // A whole-document write names no field path, so the only argument the database refuses is
  // the document's size.
  const auto* cloud = dynamic_cast<const Platform::Cloud::CloudError*>(&error);
  return cloud != nullptr && cloud->code() == Platform::Cloud::CloudError::Code::invalidArgument;
}

void OversizedRecordReport::report(const Platform::Logger& logger, std::string_view noun, const std::string& id) {
  {
    const std::lock_guard lock(mutex_);
    if (!reported_.insert(id).second) return;
  }
  logger.error("The {} {} is too large to upload to the cloud; it stays on this computer",
               Platform::pub(std::string(noun)), Platform::pub(id));
}

}  // namespace Vorna
