#include "app/Sources/Data/Firebase/Storage/StorageClient.hpp"

#include <stdexcept>

#include "platform/Concurrency/Asio.hpp"

namespace Vorna {

namespace {
class UnavailableStorage final : public StorageClient {
 public:
  Platform::Async<void> deleteObject(std::string /*path*/) const override {
    throw std::runtime_error("Cloud file storage is not available in this version.");
    co_return;
  }
};
}  // namespace

std::shared_ptr<StorageClient> StorageClient::live() { return std::make_shared<UnavailableStorage>(); }

}  // namespace Vorna
