#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// The cloud uploads of an import, kept while its store transaction runs and sent once it has
// committed: an import that fails part-way sends nothing, so no pull brings its records back.
class ImportCloudUploads : public std::enable_shared_from_this<ImportCloudUploads> {
 public:
  explicit ImportCloudUploads(FirestoreClient facade);

  // The facade to run the import with: reads and deletions go through, the area, project,
  // section and task uploads are kept here.
  std::shared_ptr<const FirestoreClient> holdingFacade();
  // Sends the kept uploads in the order they were made; a failed one is logged and left to the
  // next pull, which sends what the cloud lacks.
  [[nodiscard]] Platform::Async<void> send();

  void keep(std::function<Platform::Async<void>()> upload);

 private:
  FirestoreClient facade_;
  std::mutex mutex_;
  std::vector<std::function<Platform::Async<void>()>> kept_;
};

}  // namespace Vorna
