// asio before any Qt header: Qt defines `emit` as a macro, and asio has a member of that name.
#include "platform/Concurrency/Asio.hpp"
// clang-format off
#include "platform/ImageCache/ImageCache.hpp"
// clang-format on

#include <QByteArray>

#include <algorithm>
#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/Base/AppPaths.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Crypto/Sha256.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/Http/HttpURL.hpp"
#include "platform/Log/Logger.hpp"

namespace Platform {
namespace {

namespace fs = std::filesystem;

const Logger& logger() {
  static const Logger instance("ImageCache");
  return instance;
}

// Entries are named by the digest of their URL, so no outside text reaches a file name.
std::string entryName(const std::string& url) { return Sha256::hexString(Sha256::hash(url)) + ".img"; }

bool isEntry(const fs::directory_entry& entry) {
  return entry.is_regular_file() && entry.path().extension() == ".img";
}

// The bytes are wrapped, not copied, so they must outlive the loading, as they do here. Bytes that
// are no image give a null QImage, which callers have to check for.
QImage decode(const std::string& bytes) {
  QImage image;
  image.loadFromData(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return image;
}

}  // namespace

// What the cache and its running coroutines share. Each coroutine holds a shared_ptr to it, so a
// load in progress keeps the State when the ImageCache itself is destroyed.
struct ImageCache::State {
  // Not owned: the client must outlive the cache and any load still running.
  HttpClient* client = nullptr;
  // Disk reads, writes and decoding run here, off the caller's thread, one at a time.
  Executor worker = Executors::makeSerial(TaskPriority::userInitiated);
  fs::path folder;

  mutable std::mutex mutex;  // guards everything below; never held across an await
  Limits limits;
  // Least recently used first.
  std::list<std::pair<std::string, QImage>> memoryOrder;
  // Points at the URL's node in memoryOrder. List iterators survive moves and the removal of other
  // nodes, but both containers must change together under the mutex.
  std::unordered_map<std::string, std::list<std::pair<std::string, QImage>>::iterator> memory;
  std::uint64_t memoryCost = 0;

  // Lock order: the disk methods take this first and mutex second, through currentLimits(); taking
  // them the other way round could deadlock.
  std::mutex diskMutex;  // one disk reader or writer of the folder's bookkeeping at a time

  // When each address last failed to load for a view: it is not fetched again for an hour, so a
  // missing picture costs one request, not one per showing.
  std::unordered_map<std::string, std::chrono::steady_clock::time_point> failures;
  static constexpr std::chrono::hours failureMemory{1};

  // A lookup after the hour erases the entry, so the address may be tried again. The steady clock
  // keeps the hour right when the system time is changed.
  bool failedRecently(const std::string& url) {
    const std::lock_guard lock(mutex);
    const auto found = failures.find(url);
    if (found == failures.end()) return false;
    if (std::chrono::steady_clock::now() - found->second < failureMemory) return true;
    failures.erase(found);
    return false;
  }
  void rememberFailure(const std::string& url) {
    const std::lock_guard lock(mutex);
    failures.insert_or_assign(url, std::chrono::steady_clock::now());
  }

  std::optional<QImage> fromMemory(const std::string& url) {
    const std::lock_guard lock(mutex);
    const auto found = memory.find(url);
    if (found == memory.end()) return std::nullopt;
    // Moves the node to the most recently used end without copying, so the iterator in memory
    // stays valid.
    memoryOrder.splice(memoryOrder.end(), memoryOrder, found->second);
    return found->second->second;
  }

  void remember(const std::string& url, const QImage& image) {
    const std::lock_guard lock(mutex);
    const auto cost = static_cast<std::uint64_t>(image.sizeInBytes());
    // Larger than the whole limit: keeping it would push out every other image and then itself.
    if (cost > limits.memoryCostLimit) return;
    if (const auto found = memory.find(url); found != memory.end()) {
      memoryCost -= static_cast<std::uint64_t>(found->second->second.sizeInBytes());
      memoryOrder.erase(found->second);
      memory.erase(found);
    }
    memoryOrder.emplace_back(url, image);
    memory[url] = std::prev(memoryOrder.end());
    memoryCost += cost;
    // Evicts from the front, the longest unused. With a limit of 100 and images of 60 and 30,
    // adding 40 gives 130; dropping the 60 leaves 70. The new image sits last and fits alone, so
    // it is kept.
    while (memoryCost > limits.memoryCostLimit && !memoryOrder.empty()) {
      memoryCost -= static_cast<std::uint64_t>(memoryOrder.front().second.sizeInBytes());
      memory.erase(memoryOrder.front().first);
      memoryOrder.pop_front();
    }
  }

  Limits currentLimits() const {
    const std::lock_guard lock(mutex);
    return limits;
  }

  // The entry's bytes when present and not expired; a use renews its age. Runs on the pool.
  std::optional<std::string> readDisk(const std::string& url) {
    const std::lock_guard lock(diskMutex);
    const fs::path path = folder / entryName(url);
    std::error_code error;
    const auto modified = fs::last_write_time(path, error);
    if (error) return std::nullopt;
    if (fs::file_time_type::clock::now() - modified > currentLimits().diskExpiry) {
      fs::remove(path, error);
      return std::nullopt;
    }
    try {
      auto bytes = readFileIfExists(path);
      // The write time doubles as the time of last use, which both the expiry above and the order
      // in trim() rely on.
      if (bytes) fs::last_write_time(path, fs::file_time_type::clock::now(), error);
      return bytes;
    } catch (const FileError& failure) {
      logger().error("Could not read a cached image: {}", pub(failure.what()));
      return std::nullopt;
    }
  }

  void forget(const std::string& url) {
    const std::lock_guard lock(diskMutex);
    std::error_code ignored;
    fs::remove(folder / entryName(url), ignored);
  }

  // Stores an entry, then drops expired ones and the least recently used beyond the size limit.
  void writeDisk(const std::string& url, const std::string& bytes) {
    const std::lock_guard lock(diskMutex);
    const Limits bounds = currentLimits();
    if (bytes.size() > bounds.diskSizeLimit) return;
    try {
      writeFileAtomically(folder / entryName(url), bytes);
    } catch (const FileError& failure) {
      logger().error("Could not store a cached image: {}", pub(failure.what()));
      return;
    }
    trim(bounds);
  }

  // Must be called with diskMutex held, as writeDisk() does. One pass over the folder removes
  // expired entries and adds up the rest; the second deletes from the oldest until the total fits:
  // 50, 40 and 30 with a limit of 100 lose only the 50.
  void trim(const Limits& bounds) {
    struct Entry {
      fs::path path;
      fs::file_time_type used;
      std::uint64_t size;
    };
    std::vector<Entry> entries;
    std::uint64_t total = 0;
    std::error_code error;
    const auto now = fs::file_time_type::clock::now();
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      std::error_code entryError;
      if (!isEntry(entry)) continue;
      const auto used = entry.last_write_time(entryError);
      const auto size = entry.file_size(entryError);
      if (entryError) continue;
      if (now - used > bounds.diskExpiry) {
        fs::remove(entry.path(), entryError);
        continue;
      }
      entries.push_back({entry.path(), used, size});
      total += size;
    }
    std::ranges::sort(entries, {}, &Entry::used);
    for (const auto& entry : entries) {
      if (total <= bounds.diskSizeLimit) break;
      std::error_code removeError;
      // The size is taken off only when the file really went; if a removal fails, the loop goes on
      // to the next oldest.
      if (fs::remove(entry.path, removeError)) total -= entry.size;
    }
  }
};

namespace {

// Like the helpers after it, this takes its arguments by value, so they live in the coroutine
// frame while the worker runs it; a reference could dangle.
Async<QImage> decodeOnPool(std::string bytes) { co_return decode(bytes); }

Async<std::optional<std::string>> readOnPool(std::shared_ptr<ImageCache::State> state, std::string url) {
  co_return state->readDisk(url);
}

Async<void> writeOnPool(std::shared_ptr<ImageCache::State> state, std::string url, std::string bytes) {
  state->writeDisk(url, bytes);
  co_return;
}

Async<void> forgetOnPool(std::shared_ptr<ImageCache::State> state, std::string url) {
  state->forget(url);
  co_return;
}


// Tries memory, then disk, then the network, and fills the faster stores on the way back. A status
// outside 2xx or bytes that are no image throw HttpError before anything is stored.
Async<QImage> fetchImage(std::shared_ptr<ImageCache::State> state, std::string url) {
  if (auto image = state->fromMemory(url)) co_return *image;

  if (auto bytes = co_await runOn(state->worker, readOnPool(state, url))) {
    QImage image = co_await runOn(state->worker, decodeOnPool(std::move(*bytes)));
    if (!image.isNull()) {
      state->remember(url, image);
      co_return image;
    }
    co_await runOn(state->worker, forgetOnPool(state, url));  // unreadable entry: fetch it anew
  }

  const HttpResponse response = co_await state->client->send(HttpRequest::get(url));
  response.requireSuccess();
  // Decodes a copy of the body, because the original bytes are written to disk below once they
  // have proved to be an image.
  QImage image = co_await runOn(state->worker, decodeOnPool(response.body));
  if (image.isNull()) {
    throw HttpError(HttpError::Kind::decode, HttpURL::redacted(url) + ": not an image");
  }
  state->remember(url, image);
  // writeDisk() logs a FileError and returns, so a failed write doesn't fail the load.
  co_await runOn(state->worker, writeOnPool(state, url, response.body));
  co_return image;
}

}  // namespace

fs::path ImageCache::defaultFolder() { return AppPaths::cacheDirectory() / "images"; }

ImageCache::ImageCache(HttpClient& client, fs::path folder, Limits limits) : state_(std::make_shared<State>()) {
  state_->client = &client;
  state_->folder = std::move(folder);
  state_->limits = limits;
}

ImageCache::~ImageCache() = default;

// Deletes nothing itself: the new expiry counts from the next disk read or write, the size limit
// from the next write.
void ImageCache::setDiskLimits(std::uint64_t sizeLimit, std::chrono::seconds expiry) {
  const std::lock_guard lock(state_->mutex);
  state_->limits.diskSizeLimit = sizeLimit;
  state_->limits.diskExpiry = expiry;
}

ImageCache::Limits ImageCache::limits() const { return state_->currentLimits(); }

// Looks in memory only, without disk or network, and counts as a use that delays the image's
// eviction.
std::optional<QImage> ImageCache::cachedImage(const std::string& url) const { return state_->fromMemory(url); }

// Ignores remembered failures, unlike load(), and lets errors reach the caller.
Async<QImage> ImageCache::image(std::string url) { return fetchImage(state_, std::move(url)); }

Async<RemoteImage> ImageCache::load(std::string url) {
  // Named parameters, not captures: the coroutine outlives this call.
  return [](std::shared_ptr<State> state, std::string address) -> Async<RemoteImage> {
    if (state->failedRecently(address)) co_return RemoteImage::failed();
    try {
      co_return RemoteImage::loaded(co_await fetchImage(state, address));
    } catch (const HttpError& error) {
      logger().debug("Image {} not loaded: {}", pub(HttpURL::redacted(address)), pub(describe(error.kind())));
    }
    // Reached only after an HttpError, since success has already returned. Other exceptions leave
    // the coroutine and are not remembered.
    state->rememberFailure(address);
    co_return RemoteImage::failed();
  }(state_, std::move(url));
}

// The three are reset under one lock: a leftover memoryCost would make remember() evict too early.
// Disk entries and remembered failures stay.
void ImageCache::clearMemory() {
  const std::lock_guard lock(state_->mutex);
  state_->memory.clear();
  state_->memoryOrder.clear();
  state_->memoryCost = 0;
}

}  // namespace Platform
