/*
 * Holds back the uploads an import causes until the import decides to send them. The holding
 * facade wraps the cloud clients; its wrappers turn an upload into a closure, queue it with the
 * owner and report success at once. Whole records are held for all four kinds, index changes for
 * projects and tasks; the remaining calls go straight to the wrapped client. send() later runs the
 * queued closures one by one, in the order they were kept.
 */
#include "app/Sources/Data/SwiftData/ImportCloudUploads.hpp"

#include <exception>
#include <string>
#include <utility>

#include "app/Sources/Data/Firebase/FirestoreClients/AreaFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectSectionFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TaskFirestoreClient.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/SwiftDataKey.hpp"
#include "app/Sources/Data/SwiftData/RecordEditMarks.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {

namespace {

// Weak: the holding facade may outlive the import in a context something keeps, and must not keep
// the import's uploads (nor what they captured) alive with it.
using Owner = std::weak_ptr<ImportCloudUploads>;

// Once the owner is gone the upload is dropped without an error, and the caller still sees a
// finished upload.
void keepIn(const Owner& owner, std::function<Platform::Async<void>()> upload) {
  if (const auto uploads = owner.lock()) uploads->keep(std::move(upload));
}

// Finishes without doing anything, so code that awaits an upload goes on at once. A real upload
// error can therefore appear only later, in send().
Platform::Async<void> kept() { co_return; }

class HeldAreas final : public AreaFirestoreClient {
 public:
  HeldAreas(std::shared_ptr<const AreaFirestoreClient> inner, Owner owner) : inner_(std::move(inner)), owner_(std::move(owner)) {}
  Platform::Async<void> uploadArea(ZelCore::Area area) const override {
    // The closure owns the area and shares the real client, so it still works after this wrapper
    // is gone. It sends the area as it was at this call; later edits need an upload of their own.
    keepIn(owner_, [inner = inner_, area = std::move(area)] { return inner->uploadArea(area); });
    return kept();
  }
  Platform::Async<void> deleteArea(std::string id) const override { return inner_->deleteArea(std::move(id)); }
  // Index changes of areas are not queued: they reach the cloud at once, ahead of area uploads
  // still being held.
  Platform::Async<void> uploadIndex(std::string id, std::int64_t index) const override {
    return inner_->uploadIndex(std::move(id), index);
  }
  Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const override { return inner_->startListening(); }
  Platform::Async<void> syncAreas() const override { return inner_->syncAreas(); }
  Platform::Async<std::vector<ZelCore::Area>> fetchAreas() const override { return inner_->fetchAreas(); }

 private:
  std::shared_ptr<const AreaFirestoreClient> inner_;
  Owner owner_;
};

class HeldProjects final : public ProjectFirestoreClient {
 public:
  HeldProjects(std::shared_ptr<const ProjectFirestoreClient> inner, Owner owner) : inner_(std::move(inner)), owner_(std::move(owner)) {}
  Platform::Async<std::optional<ZelCore::Project>> fetchProject(std::string id) const override {
    return inner_->fetchProject(std::move(id));
  }
  Platform::Async<void> uploadProject(ZelCore::Project project) const override {
    keepIn(owner_, [inner = inner_, project = std::move(project)] { return inner->uploadProject(project); });
    return kept();
  }
  Platform::Async<void> uploadIndex(std::string id, std::int64_t index) const override {
    // Shares the queue with whole projects, so an index change made after a project's upload is
    // also sent after it and is not overwritten by the older copy.
    keepIn(owner_, [inner = inner_, id = std::move(id), index] { return inner->uploadIndex(id, index); });
    return kept();
  }
  Platform::Async<void> deleteProject(std::string id) const override { return inner_->deleteProject(std::move(id)); }
  Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const override { return inner_->startListening(); }
  Platform::Async<void> syncProjects() const override { return inner_->syncProjects(); }
  Platform::Async<std::vector<ZelCore::Project>> fetchProjects() const override { return inner_->fetchProjects(); }

 private:
  std::shared_ptr<const ProjectFirestoreClient> inner_;
  Owner owner_;
};

class HeldSections final : public ProjectSectionFirestoreClient {
 public:
  HeldSections(std::shared_ptr<const ProjectSectionFirestoreClient> inner, Owner owner)
      : inner_(std::move(inner)), owner_(std::move(owner)) {}
  Platform::Async<void> uploadSection(ZelCore::ProjectSection section) const override {
    keepIn(owner_, [inner = inner_, section = std::move(section)] { return inner->uploadSection(section); });
    return kept();
  }
  Platform::Async<void> deleteSection(std::string id) const override { return inner_->deleteSection(std::move(id)); }
  // Goes out at once, as with areas, while whole sections wait in the queue.
  Platform::Async<void> uploadIndex(std::string id, std::int64_t index) const override {
    return inner_->uploadIndex(std::move(id), index);
  }
  Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const override { return inner_->startListening(); }
  Platform::Async<void> syncSections() const override { return inner_->syncSections(); }
  Platform::Async<std::vector<ZelCore::ProjectSection>> fetchSections() const override { return inner_->fetchSections(); }

 private:
  std::shared_ptr<const ProjectSectionFirestoreClient> inner_;
  Owner owner_;
};

class HeldTasks final : public TaskFirestoreClient {
 public:
  HeldTasks(std::shared_ptr<const TaskFirestoreClient> inner, Owner owner) : inner_(std::move(inner)), owner_(std::move(owner)) {}
  Platform::Async<void> uploadTask(ZelCore::TaskDo task) const override {
    keepIn(owner_, [inner = inner_, task = std::move(task)] { return inner->uploadTask(task); });
    return kept();
  }
  Platform::Async<void> uploadIndex(std::string id, std::int64_t index) const override {
    // Queued together with whole tasks for the same reason as with projects: the order of the
    // calls is kept.
    keepIn(owner_, [inner = inner_, id = std::move(id), index] { return inner->uploadIndex(id, index); });
    return kept();
  }
  Platform::Async<std::optional<ZelCore::TaskDo>> fetchTask(std::string id) const override {
    return inner_->fetchTask(std::move(id));
  }
  Platform::Async<void> deleteTask(std::string id) const override { return inner_->deleteTask(std::move(id)); }
  Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const override { return inner_->startListening(); }
  Platform::Async<void> syncTasks() const override { return inner_->syncTasks(); }
  Platform::Async<std::vector<ZelCore::TaskDo>> fetchTasks() const override { return inner_->fetchTasks(); }

 private:
  std::shared_ptr<const TaskFirestoreClient> inner_;
  Owner owner_;
};

}  // namespace

ImportCloudUploads::ImportCloudUploads(FirestoreClient facade) : facade_(std::move(facade)) {}

// The object must already be owned by a shared pointer. Otherwise weak_from_this() gives an empty
// owner, and every upload made through the facade is dropped.
std::shared_ptr<const FirestoreClient> ImportCloudUploads::holdingFacade() {
  auto holding = facade_;
  const Owner self = weak_from_this();
  // A client missing from the original facade stays missing, since a wrapper around a null pointer
  // would look usable and fail on its first call. Whatever else the facade holds is copied as it
  // is.
  if (facade_.areaClient) holding.areaClient = std::make_shared<HeldAreas>(facade_.areaClient, self);
  if (facade_.projectClient) holding.projectClient = std::make_shared<HeldProjects>(facade_.projectClient, self);
  if (facade_.projectSectionClient) {
    holding.projectSectionClient = std::make_shared<HeldSections>(facade_.projectSectionClient, self);
  }
  if (facade_.taskClient) holding.taskClient = std::make_shared<HeldTasks>(facade_.taskClient, self);
  return std::make_shared<const FirestoreClient>(std::move(holding));
}

void ImportCloudUploads::keep(std::function<Platform::Async<void>()> upload) {
  // The same lock guards the hand-over in send(), so an upload lands either in the batch being
  // sent or in the next one.
  const std::lock_guard lock(mutex_);
  kept_.push_back(std::move(upload));
}

Platform::Async<void> ImportCloudUploads::send() {
  std::vector<std::function<Platform::Async<void>()>> uploads;
  {
    const std::lock_guard lock(mutex_);
    // The queue is emptied under the lock, and the lock is released before the first await, so
    // keep() never waits for the network. An upload kept from here on waits for the next send(),
    // and a second send() does not repeat this batch.
    uploads = std::exchange(kept_, {});
  }
  const Platform::Logger logger{"SettingsManager"};
  // Every upload marks its record: written once for the whole import, not once per record.
  const RecordEditMarks::SavesHeld held(Platform::Dependency<SwiftDataKey>{}()->editMarks());
  for (const auto& upload : uploads) {
    try {
      // The closure stays in the local list while its upload runs, so what it captured lives until
      // the await is over.
      auto sending = upload();
      co_await std::move(sending);
    } catch (const Platform::CancellationError&) {
      // Cancellation ends the whole run instead of counting as one failed record; the uploads not
      // yet reached are discarded with the local list.
      throw;
    } catch (const std::exception& error) {
      // One failure does not stop the rest: if the second of three uploads fails, the first and
      // third are still sent. The caller is not told, as the error is only logged.
      logger.error("Error uploading an imported record: {}", Platform::priv(std::string(error.what())));
    }
  }
}

}  // namespace Vorna
