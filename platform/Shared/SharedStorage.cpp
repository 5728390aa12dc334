#include "platform/Shared/SharedStorage.hpp"

#include <fmt/format.h>

#include <exception>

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
  return writeClockSlot() ? writeClockSlot() : ContinuousClock::shared();
}

ClockRef useSharedWriteClock(ClockRef clock) {
  const std::lock_guard lock(writeClockMutex());
  return std::exchange(writeClockSlot(), std::move(clock));
}

SharedCoalescedFileStorage::SharedCoalescedFileStorage(std::unique_ptr<SharedFileStorage> file,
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
  // The writer is not cancelled by a flush: its executor may be gone by then (a test's loop), and
  // woken, it finds nothing left to write.
  std::weak_ptr<SharedCoalescedFileStorage> weak = weak_from_this();
  spawn(Executors::pool(TaskPriority::utility),
        [weak, clock = sharedWriteClock(), delay = Duration(delay_)]() -> Async<void> {
          co_await clock->sleep(delay);
          if (const auto self = weak.lock()) self->flush();
        });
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
