#pragma once

// Where keys' values live beyond the process. Used by the layer's sources only.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Base/Json.hpp"

namespace Platform {
class Clock;
}

namespace Platform::detail {

class SharedStorage {
 public:
  virtual ~SharedStorage() = default;
  // See SharedBoxBase::loadStored and saveStored.
  virtual bool load(const std::function<void(const Json&)>& decode) = 0;
  virtual void save(std::uint64_t version, const std::function<void(Json&)>& encode) = 0;
  // Writes what is held back for later, at once. Nothing for a storage that writes each save.
  virtual void flush() {}
};

// A file key's own file: the value's JSON, compact, written atomically. A file that cannot be
// read or decoded is moved aside and logged, and the default is used; if it cannot even be moved,
// the key is not written back, so the file is never replaced by the default.
class SharedFileStorage final : public SharedStorage {
 public:
  SharedFileStorage(std::filesystem::path path, std::string keyName);
  bool load(const std::function<void(const Json&)>& decode) override;
  void save(std::uint64_t version, const std::function<void(Json&)>& encode) override;

 private:
  void keepAside(const std::string& problem);  // under mutex_

  std::mutex mutex_;  // the file's reads and writes; taken after the key's lock, never before
  std::filesystem::path path_;
  std::string keyName_;
  std::uint64_t written_ = 0;
  bool blocked_ = false;
};

// A key's file (its own, or the settings file for an app-storage key) written at most once per
// delay: a save only keeps the latest value and, unless
// a write is already on its way, has the writes' own thread write it once the delay is over (a task
// sleeping on a test's clock when a test put one). flush() writes it at once; so does the
// storage's end.
class SharedCoalescedFileStorage final : public SharedStorage,
                                         public std::enable_shared_from_this<SharedCoalescedFileStorage> {
 public:
  SharedCoalescedFileStorage(std::unique_ptr<SharedStorage> file, std::chrono::milliseconds delay);
  ~SharedCoalescedFileStorage() override;
  bool load(const std::function<void(const Json&)>& decode) override { return file_->load(decode); }
  void save(std::uint64_t version, const std::function<void(Json&)>& encode) override;
  void flush() override;

 private:
  struct Pending {
    std::uint64_t version;
    std::function<void(Json&)> encode;
  };
  std::mutex mutex_;  // pending_ and scheduled_; never held while the file is written
  std::unique_ptr<SharedStorage> file_;
  std::chrono::milliseconds delay_;
  std::optional<Pending> pending_;
  bool scheduled_ = false;
};

// The settings file: one pretty-printed JSON object holding every app-storage key by name. It is
// read once, on first need, and written whole, atomically, after each change; reading creates
// nothing. A value that does not decode gives its key the default and stays in the file until the
// key is written; a file that cannot be parsed is moved aside like a file key's.
class SharedSettingsFile {
 public:
  explicit SharedSettingsFile(std::filesystem::path path);
  bool read(const std::string& name, const std::function<void(const Json&)>& decode);
  void write(const std::string& name, std::uint64_t version, const std::function<void(Json&)>& encode);

 private:
  Json& document();  // under mutex_

  std::mutex mutex_;  // taken after a key's lock, never before
  std::filesystem::path path_;
  std::optional<Json> document_;
  std::unordered_map<std::string, std::uint64_t> written_;
  bool blocked_ = false;
};

class SharedSettingsEntry final : public SharedStorage {
 public:
  SharedSettingsEntry(std::shared_ptr<SharedSettingsFile> file, std::string name)
      : file_(std::move(file)), name_(std::move(name)) {}
  bool load(const std::function<void(const Json&)>& decode) override { return file_->read(name_, decode); }
  void save(std::uint64_t version, const std::function<void(Json&)>& encode) override {
    file_->write(name_, version, encode);
  }

 private:
  std::shared_ptr<SharedSettingsFile> file_;
  std::string name_;
};

// The clock coalesced writes wait on when a test put its own; none: the steady clock, on the
// writes' own thread.
std::shared_ptr<Clock> sharedWriteClock();
std::shared_ptr<Clock> useSharedWriteClock(std::shared_ptr<Clock> clock);  // returns the previous one

// The layer's log: the category "SharedState", at error level; the detail is private.
void logSharedStateError(std::string_view message, const std::string& privateDetail);

}  // namespace Platform::detail
