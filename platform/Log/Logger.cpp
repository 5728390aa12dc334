/*
 * Sends each log entry to the live recorders and, when its level reaches the minimum, to spdlog
 * sinks on stderr and a rotating file. The templated log calls ask isEnabled first and then hand
 * finished text to Logger::write, which adds the category and passes it to the one LogBackend.
 * That backend holds the shared state: the minimum level, the recorder list and the spdlog logger.
 * The sinks are built when the first entry reaches the outputs, so the log directory must be
 * settled before then. Signpost intervals log their duration along the same path.
 */
#include "platform/Log/Logger.hpp"

#include <spdlog/logger.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/Base/AppPaths.hpp"
#include "platform/Crypto/Base64.hpp"
#include "platform/Crypto/SecureRandom.hpp"
#include "platform/Crypto/Sha256.hpp"
#include "platform/Log/LogRecorder.hpp"

namespace Platform {

// Owned jointly by a recorder and the backend's list. The mutex guards the entries, because other
// threads may append while a test reads.
struct LogRecorder::Storage {
  mutable std::mutex mutex;
  std::vector<LogEntry> entries;
};

namespace {

// The file rotates at 5,242,880 bytes, and spdlog keeps up to three older files beside the current
// one.
constexpr std::size_t logFileSize = 5 * 1024 * 1024;
constexpr std::size_t logFileCount = 3;

// Matches exactly the names logLevelName gives, so "default" yields notice while "notice" yields
// none. An unset variable also gives none, which the caller turns into info.
std::optional<LogLevel> levelFromName(const char* name) {
  if (name == nullptr) {
    return std::nullopt;
  }
  const std::string_view text(name);
  for (const LogLevel level : {LogLevel::debug, LogLevel::info, LogLevel::notice, LogLevel::error,
                               LogLevel::fault}) {
    if (text == logLevelName(level)) {
      return level;
    }
  }
  return std::nullopt;
}

// Keeps the levels in the same order as LogLevel, which flush_on depends on; notice takes warn,
// the step between info and err.
spdlog::level::level_enum spdlogLevel(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return spdlog::level::debug;
    case LogLevel::info:
      return spdlog::level::info;
    case LogLevel::notice:
      return spdlog::level::warn;
    case LogLevel::error:
      return spdlog::level::err;
    case LogLevel::fault:
      return spdlog::level::critical;
  }
  return spdlog::level::info;
}

// The one process-wide log, like the system's unified log it stands in for. Outputs open on first
// use, so a test's data folder is in place by then.
class LogBackend {
 public:
  static LogBackend& shared() {
    static LogBackend backend;
    return backend;
  }

  std::atomic<int> minimumLevel{static_cast<int>(
      levelFromName(std::getenv("VORNA_LOG_LEVEL")).value_or(LogLevel::info))};
  // Follows the size of recorders_, so isEnabled can test for recorders without taking the mutex.
  std::atomic<int> recorderCount{0};

  void write(LogLevel level, std::string_view category, std::string_view message) {
    {
      // The list lock is taken before a storage lock. The recorder's own methods hold only their
      // storage lock while they read or clear, so the two cannot deadlock.
      const std::lock_guard lock(recordersMutex_);
      for (const auto& storage : recorders_) {
        const std::lock_guard entriesLock(storage->mutex);
        storage->entries.push_back(LogEntry{level, std::string(category), std::string(message)});
      }
    }
    // Comes after the recorders, which must see every level. With the minimum at info (1), debug
    // (0) stops here and notice (2) goes on.
    if (static_cast<int>(level) < minimumLevel.load(std::memory_order_relaxed)) {
      return;
    }
    logger().log(spdlogLevel(level), "[{}:{}] {}: {}", Logger::subsystem, category,
                 logLevelName(level), message);
  }

  void flush() {
    // Without this check, a flush before any output would open the log file with nothing to write.
    if (started_.load()) {
      logger().flush();
    }
  }

  void addRecorder(std::shared_ptr<LogRecorder::Storage> storage) {
    const std::lock_guard lock(recordersMutex_);
    recorders_.push_back(std::move(storage));
    recorderCount.fetch_add(1);
  }

  void removeRecorder(const std::shared_ptr<LogRecorder::Storage>& storage) {
    const std::lock_guard lock(recordersMutex_);
    std::erase(recorders_, storage);
    recorderCount.fetch_sub(1);
  }

 private:
  spdlog::logger& logger() {
    // Threads that arrive during the first call wait until the logger is complete. If the setup
    // throws, the next call runs it again.
    std::call_once(once_, [this] {
      std::vector<spdlog::sink_ptr> sinks;
      sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
      std::string fileProblem;
      try {
        const std::filesystem::path folder = AppPaths::logDirectory();
        std::filesystem::create_directories(folder);
        sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            (folder / "vorna.log").string(), logFileSize, logFileCount));
      } catch (const std::exception& error) {
        // The reason is kept until there is a logger to report it; stderr stays as the only sink.
        fileProblem = error.what();
      }
      logger_ = std::make_unique<spdlog::logger>("vorna", sinks.begin(), sinks.end());
      // Leaves out spdlog's own level name, since write() already puts ours in the text: a notice
      // reads "default", not "warning".
      logger_->set_pattern("%Y-%m-%d %H:%M:%S.%e %v");
      // write() has already filtered by level; spdlog's default of info would drop debug entries
      // that passed.
      logger_->set_level(spdlog::level::trace);
      // Error and fault entries are flushed at once, while lower ones may stay buffered until
      // flushLogs.
      logger_->flush_on(spdlog::level::err);
      if (!fileProblem.empty()) {
        // Goes straight to the new logger, because write() would enter the call_once that is still
        // running. Recorders therefore do not see this line.
        logger_->error("[{}:Log] error: the log file cannot be opened; logging to stderr only: {}",
                       Logger::subsystem, fileProblem);
      }
      // Set last, so that flush() finds true only when logger_ is ready.
      started_.store(true);
    });
    return *logger_;
  }

  std::once_flag once_;
  std::atomic<bool> started_{false};
  std::unique_ptr<spdlog::logger> logger_;
  std::mutex recordersMutex_;
  std::vector<std::shared_ptr<LogRecorder::Storage>> recorders_;
};

}  // namespace

std::string_view logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return "debug";
    case LogLevel::info:
      return "info";
    case LogLevel::notice:
      return "default";
    case LogLevel::error:
      return "error";
    case LogLevel::fault:
      return "fault";
  }
  return "default";
}

namespace detail {

std::string maskHash(std::string_view text) {
  // A per-process salt keeps the digest of a short value (an e-mail address, a name) from being
  // looked up in a table, while equal values still match within one run.
  static const std::array<std::uint8_t, 16> salt = [] {
    std::array<std::uint8_t, 16> bytes{};
    SecureRandom::fill(SecureRandom::systemSource(), bytes);
    return bytes;
  }();
  // The salt goes in before the text, and the first 16 of the 32 digest bytes are kept, which
  // shortens the log line and still matches equal values.
  std::vector<std::uint8_t> input(salt.begin(), salt.end());
  input.insert(input.end(), text.begin(), text.end());
  const Sha256::Digest digest = Sha256::hash(input);
  return Base64::encode(std::span(digest).first(16));
}

}  // namespace detail

Logger::Logger(std::string category) : category_(std::move(category)) {}

// One live recorder enables every level, so debug lines are then formatted even when the outputs
// will drop them.
bool Logger::isEnabled(LogLevel level) {
  LogBackend& backend = LogBackend::shared();
  return backend.recorderCount.load(std::memory_order_relaxed) > 0 ||
         static_cast<int>(level) >= backend.minimumLevel.load(std::memory_order_relaxed);
}

void Logger::write(LogLevel level, std::string_view redactedMessage) const {
  LogBackend::shared().write(level, category_, redactedMessage);
}

SignpostInterval Logger::beginInterval(std::string name) const {
  return SignpostInterval(category_, std::move(name));
}

SignpostInterval::SignpostInterval(std::string category, std::string name)
    : category_(std::move(category)),
      name_(std::move(name)),
      start_(std::chrono::steady_clock::now()) {}

// Clearing the source's active_ turns its destructor into a no-op, so the duration is logged once,
// counted from the original start.
SignpostInterval::SignpostInterval(SignpostInterval&& other) noexcept
    : category_(std::move(other.category_)),
      name_(std::move(other.name_)),
      start_(other.start_),
      active_(std::exchange(other.active_, false)) {}

SignpostInterval& SignpostInterval::operator=(SignpostInterval&& other) noexcept {
  if (this != &other) {
    // Logs the interval held so far under its own name before the fields are overwritten.
    end();
    category_ = std::move(other.category_);
    name_ = std::move(other.name_);
    start_ = other.start_;
    active_ = std::exchange(other.active_, false);
  }
  return *this;
}

SignpostInterval::~SignpostInterval() { end(); }

void SignpostInterval::end() {
  // The exchange makes a second end(), or the destructor after an explicit one, do nothing. An
  // interval that ends while debug is disabled is used up without a line.
  if (!std::exchange(active_, false)) {
    return;
  }
  if (!Logger::isEnabled(LogLevel::debug)) {
    return;
  }
  const double milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  try {
    Logger(category_).write(LogLevel::debug,
                            fmt::format("signpost {} took {:.3f} ms", name_, milliseconds));
  } catch (...) {
    // Ending an interval happens in destructors; a failed log line must not take the program down.
  }
}

void setMinimumLogLevel(LogLevel level) {
  LogBackend::shared().minimumLevel.store(static_cast<int>(level));
}

LogLevel minimumLogLevel() {
  return static_cast<LogLevel>(LogBackend::shared().minimumLevel.load());
}

void flushLogs() { LogBackend::shared().flush(); }

LogRecorder::LogRecorder() : storage_(std::make_shared<Storage>()) {
  LogBackend::shared().addRecorder(storage_);
}

LogRecorder::~LogRecorder() { LogBackend::shared().removeRecorder(storage_); }

// Returns a copy made under the lock, so the caller can walk it while logging continues.
std::vector<LogEntry> LogRecorder::entries() const {
  const std::lock_guard lock(storage_->mutex);
  return storage_->entries;
}

std::vector<LogEntry> LogRecorder::entries(const std::string& category) const {
  std::vector<LogEntry> matching;
  const std::lock_guard lock(storage_->mutex);
  std::copy_if(storage_->entries.begin(), storage_->entries.end(), std::back_inserter(matching),
               [&](const LogEntry& entry) { return entry.category == category; });
  return matching;
}

void LogRecorder::clear() {
  const std::lock_guard lock(storage_->mutex);
  storage_->entries.clear();
}

}  // namespace Platform
