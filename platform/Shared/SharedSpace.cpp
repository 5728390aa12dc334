/*
 * Hands out one box per shared key, kept in three maps by kind under one mutex. findOrMake works
 * out the key's identity and returns the box already there, or builds the storage for its kind and
 * passes that to the caller's factory. A space with its own folder redirects paths into it, while
 * the process's takes them from AppPaths. reset writes held values out before it empties the maps.
 */
#include "platform/Shared/SharedSpace.hpp"

#include <fmt/format.h>

#include <stdexcept>
#include <utility>

#include "platform/Base/AppPaths.hpp"
#include "platform/Shared/SharedStorage.hpp"

namespace Platform {

namespace {

// A key's storage, its writes held back and coalesced when the key asks for it.
std::shared_ptr<detail::SharedStorage> held(std::unique_ptr<detail::SharedStorage> storage,
                                            const detail::SharedBoxRequest& request) {
  if (request.writeDelay.count() > 0) {
    // Must be owned by a shared_ptr from the start, since its save schedules the later write
    // through weak_from_this.
    return std::make_shared<detail::SharedCoalescedFileStorage>(std::move(storage), request.writeDelay);
  }
  return std::shared_ptr<detail::SharedStorage>(std::move(storage));
}

// `path` moved from under `from` to under `to`; none when it is not under `from`.
std::optional<std::filesystem::path> rebased(const std::filesystem::path& path, const std::filesystem::path& from,
                                             const std::filesystem::path& to) {
  const auto relative = path.lexically_normal().lexically_relative(from.lexically_normal());
  // The relative path starts with ".." outside `from`, and is empty when none can be formed. With
  // from /data and to /t, /data/a/b.json gives a/b.json and so /t/a/b.json, while /other/b.json
  // gives ../other/b.json and is refused.
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  return to / relative;
}

}  // namespace

SharedSpace::SharedSpace(std::filesystem::path folder) : folder_(std::move(folder)) {}

SharedSpace::~SharedSpace() {
  if (folder_) flush();  // the process's: each storage writes what it holds back at its own end
}

SharedSpace& SharedSpace::process() {
  static SharedSpace space;
  return space;
}

std::filesystem::path SharedSpace::settingsFile() const {
  return folder_ ? *folder_ / "settings.json" : AppPaths::settingsFile();
}

std::filesystem::path SharedSpace::filePath(const detail::SharedBoxRequest& request) const {
  if (request.locate) {
    auto path = request.locate(request.name);
    if (!folder_) return path;
    // The cache first: under VORNA_HOME it is inside the data folder.
    if (auto moved = rebased(path, AppPaths::cacheDirectory(), *folder_ / "cache")) return *moved;
    if (auto moved = rebased(path, AppPaths::dataDirectory(), *folder_)) return *moved;
    return path;
  }
  const bool cache = request.folder == SharedFolder::cache;
  const auto folder = folder_ ? (cache ? *folder_ / "cache" : *folder_)
                              : (cache ? AppPaths::cacheDirectory() : AppPaths::dataDirectory());
  return folder / std::filesystem::path(request.name);
}

std::shared_ptr<detail::SharedBoxBase> SharedSpace::findOrMake(
    const detail::SharedBoxRequest& request,
    const std::function<std::shared_ptr<detail::SharedBoxBase>(std::shared_ptr<detail::SharedStorage>)>& make) {
  std::filesystem::path path;
  if (request.kind == SharedKeyKind::file) path = filePath(request);  // outside the lock: may touch the disk

  const std::lock_guard lock(mutex_);
  auto& boxes = request.kind == SharedKeyKind::inMemory     ? memory_
                : request.kind == SharedKeyKind::appStorage ? settings_
                                                            : files_;
  // A view into path or the request's name, so path is declared at function level to outlive it.
  const std::string_view identity = request.kind == SharedKeyKind::file ? path.native() : request.name;
  // A file reached under a second name gets the first box, with the write delay the first request
  // gave.
  if (const auto found = boxes.find(identity); found != boxes.end()) {
    if (found->second->type() != request.type) {
      throw std::logic_error(fmt::format("shared key \"{}\" is used with two value types", request.name));
    }
    return found->second;
  }
  std::shared_ptr<detail::SharedStorage> storage;
  switch (request.kind) {
    case SharedKeyKind::inMemory:
      break;
    case SharedKeyKind::appStorage:
      // The entries share one object because each write puts out the whole document: separate
      // copies would overwrite each other's keys.
      if (!settingsFile_) settingsFile_ = std::make_shared<detail::SharedSettingsFile>(settingsFile());
      storage = held(std::make_unique<detail::SharedSettingsEntry>(settingsFile_, std::string(request.name)), request);
      break;
    case SharedKeyKind::file:
      storage = held(std::make_unique<detail::SharedFileStorage>(path, std::string(request.name)), request);
      break;
  }
  // Runs with mutex_ held, so make must not call back into this space. An in-memory key passes
  // null storage; if make throws, no box is recorded and the next call tries again.
  auto box = make(std::move(storage));
  boxes.emplace(std::string(identity), box);
  return box;
}

std::vector<std::string> SharedSpace::keyNames() {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const Boxes* boxes : {&memory_, &settings_, &files_}) {
    for (const auto& entry : *boxes) names.push_back(entry.second->name());
  }
  return names;
}

void SharedSpace::flush() {
  std::vector<std::shared_ptr<detail::SharedBoxBase>> boxes;
  {
    const std::lock_guard lock(mutex_);
    // The copied pointers keep the boxes alive even if reset clears the maps before they are
    // written.
    for (const auto& entry : files_) boxes.push_back(entry.second);
    for (const auto& entry : settings_) boxes.push_back(entry.second);
  }
  for (const auto& box : boxes) box->flushStored();
}

void SharedSpace::reset() {
  // Called before taking the lock, because flush locks the same non-recursive mutex.
  flush();  // the next handle reads the latest value back from the file
  const std::lock_guard lock(mutex_);
  memory_.clear();
  settings_.clear();
  files_.clear();
  settingsFile_.reset();
}

}  // namespace Platform
