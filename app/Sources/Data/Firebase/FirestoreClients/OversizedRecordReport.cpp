/*
 * Turns one kind of upload failure into a log line and lets the others through. upload awaits the
 * write, isTooLarge sorts the failure, and report checks the id against a set that lasts as long
 * as the object.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/OversizedRecordReport.hpp"

#include <optional>

#include "platform/Cloud/CloudError.hpp"
#include "platform/Concurrency/Asio.hpp"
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
    // insert gives false for an id already in the set, so a repeat leaves here unlogged. The noun
    // is no part of the entry.
    if (!reported_.insert(id).second) return;
  }
  // The lock is released by now; it covers the set, not the logging.
  logger.error("The {} {} is too large to upload to the cloud; it stays on this computer",
               Platform::pub(std::string(noun)), Platform::pub(id));
}

Platform::Async<void> OversizedRecordReport::upload(Platform::Async<void> upload, const Platform::Logger& logger,
                                                   std::string noun, std::string id) {
  std::optional<std::string> refused;
  try {
    co_await std::move(upload);
  } catch (const std::exception& error) {
    if (!isTooLarge(error)) throw;
    // Filled only for a size refusal, so after a successful upload it stays empty and nothing is
    // reported.
    refused = std::move(id);
  }
  if (refused) report(logger, noun, *refused);
}

}  // namespace Vorna
