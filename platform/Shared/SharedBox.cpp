#include "platform/Shared/SharedBox.hpp"

#include <fmt/format.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/Base/AppPaths.hpp"
#include "platform/Shared/SharedStorage.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/Shared/SharedWrites.hpp"

namespace Platform::detail {

SharedBoxBase::SharedBoxBase(SharedKeyKind kind, std::string_view name, std::type_index type,
                             std::shared_ptr<SharedStorage> storage)
    : kind_(kind), name_(name), type_(type), storage_(std::move(storage)) {}

SharedBoxBase::~SharedBoxBase() = default;

bool SharedBoxBase::loadStored(const std::function<void(const Json&)>& decode) {
  return storage_ && storage_->load(decode);
}

void SharedBoxBase::saveStored(std::uint64_t version, const std::function<void(Json&)>& encode) {
  if (storage_) storage_->save(version, encode);
}

void SharedBoxBase::flushStored() {
  if (storage_) storage_->flush();
}

namespace {

// A key's storage, its writes held back and coalesced when the key asks for it.
std::shared_ptr<SharedStorage> held(std::unique_ptr<SharedStorage> storage, const SharedBoxRequest& request) {
  if (request.writeDelay.count() > 0) {
    return std::make_shared<SharedCoalescedFileStorage>(std::move(storage), request.writeDelay);
  }
  return std::shared_ptr<SharedStorage>(std::move(storage));
}

// The process's keys. Memory and app-storage keys are found by name, file keys by their file's
// path, so two keys naming one file share one value.
class Registry {
 public:
  static Registry& instance() {
    static Registry registry;
    return registry;
  }

  std::shared_ptr<SharedBoxBase> findOrMake(
      const SharedBoxRequest& request,
      const std::function<std::shared_ptr<SharedBoxBase>(std::shared_ptr<SharedStorage>)>& make) {
    std::filesystem::path path;
    if (request.kind == SharedKeyKind::file) path = filePath(request);  // outside the lock: may touch the disk

    const std::lock_guard lock(mutex_);
    auto& boxes = request.kind == SharedKeyKind::inMemory     ? memory_
                  : request.kind == SharedKeyKind::appStorage ? settings_
                                                              : files_;
    const std::string_view identity = request.kind == SharedKeyKind::file ? path.native() : request.name;
    if (const auto found = boxes.find(identity); found != boxes.end()) {
      if (found->second->type() != request.type) {
        throw std::logic_error(fmt::format("shared key \"{}\" is used with two value types", request.name));
      }
      return found->second;
    }
    std::shared_ptr<SharedStorage> storage;
    switch (request.kind) {
      case SharedKeyKind::inMemory:
        break;
      case SharedKeyKind::appStorage:
        if (!settingsFile_) settingsFile_ = std::make_shared<SharedSettingsFile>(AppPaths::settingsFile());
        storage = held(std::make_unique<SharedSettingsEntry>(settingsFile_, std::string(request.name)), request);
        break;
      case SharedKeyKind::file:
        storage = held(std::make_unique<SharedFileStorage>(path, std::string(request.name)), request);
        break;
    }
    auto box = make(std::move(storage));
    boxes.emplace(std::string(identity), box);
    return box;
  }

  // Writes every file still held back, outside the registry's lock (a write takes the file's).
  void flushAll() {
    std::vector<std::shared_ptr<SharedBoxBase>> boxes;
    {
      const std::lock_guard lock(mutex_);
      for (const auto& entry : files_) boxes.push_back(entry.second);
      for (const auto& entry : settings_) boxes.push_back(entry.second);
    }
    for (const auto& box : boxes) box->flushStored();
  }

  void reset() {
    flushAll();  // the next handle reads the latest value back from the file
    const std::lock_guard lock(mutex_);
    memory_.clear();
    settings_.clear();
    files_.clear();
    settingsFile_.reset();
  }

 private:
  static std::filesystem::path filePath(const SharedBoxRequest& request) {
    if (request.locate) return request.locate(request.name);
    const auto folder =
        request.folder == SharedFolder::cache ? AppPaths::cacheDirectory() : AppPaths::dataDirectory();
    return folder / std::filesystem::path(request.name);
  }

  using Boxes = std::map<std::string, std::shared_ptr<SharedBoxBase>, std::less<>>;
  std::mutex mutex_;
  Boxes memory_;
  Boxes settings_;
  Boxes files_;
  std::shared_ptr<SharedSettingsFile> settingsFile_;
};

}  // namespace

std::shared_ptr<SharedBoxBase> findOrMakeBox(
    const SharedBoxRequest& request,
    const std::function<std::shared_ptr<SharedBoxBase>(std::shared_ptr<SharedStorage>)>& make) {
  return Registry::instance().findOrMake(request, make);
}

}  // namespace Platform::detail

namespace Platform {

void SharedTesting::resetAllKeys() { detail::Registry::instance().reset(); }

std::shared_ptr<Clock> SharedTesting::useWriteClock(std::shared_ptr<Clock> clock) {
  return detail::useSharedWriteClock(std::move(clock));
}

void SharedWrites::flush() { detail::Registry::instance().flushAll(); }

}  // namespace Platform
