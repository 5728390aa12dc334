#include "platform/Shared/SharedStorage.hpp"

#include <fmt/format.h>

#include <condition_variable>
#include <exception>
#include <map>
#include <thread>

#include "platform/Base/AtomicFile.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Log/Logger.hpp"

namespace Platform::detail {

namespace {

// Key files hold the value's JSON as the default coder writes it: compact. Text that is not valid
// UTF-8 is stored with replacement characters rather than not at all.
std::string compactText(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }
std::string prettyText(const Json& json) { return json.dump(2, ' ', false, Json::error_handler_t::replace); }

}  // namespace

void logSharedStateError(std::string_view message, const std::string& privateDetail) {
  static const Logger logger("SharedState");
  logger.error("{}: {}", pub(message), priv(privateDetail));
}

// ---- file keys

SharedFileStorage::SharedFileStorage(std::filesystem::path path, std::string keyName)
    : path_(std::move(path)), keyName_(std::move(keyName)) {}

bool SharedFileStorage::load(const std::function<void(const Json&)>& decode) {
  const std::lock_guard lock(mutex_);
  std::optional<std::string> text;
  try {
    text = readFileIfExists(path_);
  } catch (const FileError& error) {
    keepAside(error.what());
    return false;
  }
  if (!text) return false;
  try {
    decode(parseJson(*text));
    return true;
  } catch (const std::exception& error) {
    keepAside(error.what());
    return false;
  }
}

void SharedFileStorage::keepAside(const std::string& problem) {
  try {
    const auto kept = moveAside(path_);
    logSharedStateError(fmt::format("Shared file {} could not be used; kept aside, default used", keyName_),
                        fmt::format("{} (kept as {})", problem, kept.string()));
  } catch (const std::exception& error) {
    blocked_ = true;
    logSharedStateError(
        fmt::format("Shared file {} could not be used nor moved aside; default used, file left unwritten",
                    keyName_),
        fmt::format("{}; {}", problem, error.what()));
  }
}

void SharedFileStorage::save(std::uint64_t version, const std::function<void(Json&)>& encode) {
  const std::lock_guard lock(mutex_);
  if (version <= written_) return;  // a later value is on disk already
  written_ = version;
  if (blocked_) return;
  try {
    Json json;
    encode(json);
    writeFileAtomically(path_, compactText(json));
  } catch (const std::exception& error) {
    logSharedStateError(fmt::format("Error writing shared file {}", keyName_), error.what());
  }
}

// ---- file keys with coalesced writes

namespace {

std::mutex& writeClockMutex() {
  static std::mutex mutex;
  return mutex;
}
ClockRef& writeClockSlot() {
  static ClockRef clock;
  return clock;
}

}  // namespace

ClockRef sharedWriteClock() {
  const std::lock_guard lock(writeClockMutex());
  return writeClockSlot();
}

namespace {

// The live writes' own thread: it sleeps until the earliest write is due. It needs no executor, so
// a write waiting at a test's end (whose loop is then gone) or at exit is just forgotten; what is
// still pending is written by a flush or by its storage's end.
class CoalescedWriteThread {
 public:
  using Due = std::chrono::steady_clock::time_point;

  static CoalescedWriteThread& shared() {
    static CoalescedWriteThread writer;
    return writer;
  }
  CoalescedWriteThread() = default;
  CoalescedWriteThread(const CoalescedWriteThread&) = delete;
  CoalescedWriteThread& operator=(const CoalescedWriteThread&) = delete;
  ~CoalescedWriteThread() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  void schedule(std::weak_ptr<SharedCoalescedFileStorage> storage, Due due) {
    {
      const std::lock_guard lock(mutex_);
      queue_.emplace(due, std::move(storage));
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (queue_.empty()) {
        wake_.wait(lock);
        continue;
      }
      if (queue_.begin()->first > std::chrono::steady_clock::now()) {
        wake_.wait_until(lock, queue_.begin()->first);
        continue;  // woken early by a new write or by the end: look again
      }
      auto storage = std::move(queue_.begin()->second);
      queue_.erase(queue_.begin());
      lock.unlock();
      if (const auto held = storage.lock()) held->flush();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::multimap<Due, std::weak_ptr<SharedCoalescedFileStorage>> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

ClockRef useSharedWriteClock(ClockRef clock) {
  const std::lock_guard lock(writeClockMutex());
  return std::exchange(writeClockSlot(), std::move(clock));
}

SharedCoalescedFileStorage::SharedCoalescedFileStorage(std::unique_ptr<SharedStorage> file,
                                                       std::chrono::milliseconds delay)
    : file_(std::move(file)), delay_(delay) {}

SharedCoalescedFileStorage::~SharedCoalescedFileStorage() { flush(); }

void SharedCoalescedFileStorage::save(std::uint64_t version, const std::function<void(Json&)>& encode) {
  {
    const std::lock_guard lock(mutex_);
    if (pending_ && version <= pending_->version) return;
    pending_ = Pending{version, encode};
    if (scheduled_) return;  // the write on its way takes this value
    scheduled_ = true;
  }
  // A writer is never cancelled by a flush: woken, it finds nothing left to write.
  std::weak_ptr<SharedCoalescedFileStorage> weak = weak_from_this();
  if (auto clock = sharedWriteClock()) {
    // A test's clock: a task that sleeps on it, on the test's loop.
    spawn(Executors::pool(TaskPriority::utility), [weak, clock = std::move(clock), delay = Duration(delay_)]() -> Async<void> {
      co_await clock->sleep(delay);
      if (const auto self = weak.lock()) self->flush();
    });
    return;
  }
  CoalescedWriteThread::shared().schedule(std::move(weak), std::chrono::steady_clock::now() + delay_);
}

void SharedCoalescedFileStorage::flush() {
  std::optional<Pending> due;
  {
    const std::lock_guard lock(mutex_);
    due = std::exchange(pending_, std::nullopt);
    scheduled_ = false;
  }
  if (due) file_->save(due->version, due->encode);  // keeps a later version already written
}

// ---- app storage

SharedSettingsFile::SharedSettingsFile(std::filesystem::path path) : path_(std::move(path)) {}

Json& SharedSettingsFile::document() {
  if (document_) return *document_;
  document_.emplace(Json::object());
  std::string problem;
  try {
    if (const auto text = readFileIfExists(path_)) {
      Json parsed = parseJson(*text);
      if (parsed.is_object()) {
        document_ = std::move(parsed);
        return *document_;
      }
      problem = "the settings are not a JSON object";
    } else {
      return *document_;
    }
  } catch (const std::exception& error) {
    problem = error.what();
  }
  try {
    const auto kept = moveAside(path_);
    logSharedStateError("Settings file could not be used; kept aside, defaults used",
                        fmt::format("{} (kept as {})", problem, kept.string()));
  } catch (const std::exception& error) {
    blocked_ = true;
    logSharedStateError("Settings file could not be used nor moved aside; defaults used, file left unwritten",
                        fmt::format("{}; {}", problem, error.what()));
  }
  return *document_;
}

bool SharedSettingsFile::read(const std::string& name, const std::function<void(const Json&)>& decode) {
  const std::lock_guard lock(mutex_);
  const Json& settings = document();
  const auto found = settings.find(name);
  if (found == settings.end() || found->is_null()) return false;
  try {
    decode(*found);
    return true;
  } catch (const std::exception& error) {
    logSharedStateError(fmt::format("Setting {} could not be decoded; default used", name), error.what());
    return false;
  }
}

void SharedSettingsFile::write(const std::string& name, std::uint64_t version,
                               const std::function<void(Json&)>& encode) {
  const std::lock_guard lock(mutex_);
  auto& written = written_[name];
  if (version <= written) return;  // a later value of this key is in the document already
  written = version;
  try {
    Json value;
    encode(value);
    Json& settings = document();
    if (value.is_null()) {
      settings.erase(name);  // "none" is stored as no entry at all
    } else {
      settings[name] = std::move(value);
    }
    if (blocked_) return;
    writeFileAtomically(path_, prettyText(settings));
  } catch (const std::exception& error) {
    logSharedStateError(fmt::format("Error writing setting {}", name), error.what());
  }
}

}  // namespace Platform::detail
