#pragma once

#include <exception>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Log/LoggerFwd.hpp"

namespace Vorna {

// The local records found too large for one cloud document. A pull offers every record the cloud
// lacks again at each sync; one such record is said once, and the pull goes on without it.
class OversizedRecordReport {
 public:
  // True when `error` is the database's refusal to queue a document larger than the service takes.
  static bool isTooLarge(const std::exception& error);
  // Logs that the record cannot be uploaded, the first time for its id.
  void report(const Platform::Logger& logger, std::string_view noun, const std::string& id);
  // Awaits `upload` of the record; the refusal of a record too large is reported and swallowed,
  // every other failure thrown on.
  [[nodiscard]] Platform::Async<void> upload(Platform::Async<void> upload, const Platform::Logger& logger,
                                             std::string noun, std::string id);

 private:
  std::mutex mutex_;
  std::set<std::string> reported_;
};

}  // namespace Vorna
