#pragma once

// A space of shared keys: the values of its in-memory keys, the settings file its app-storage keys
// are kept in, and the folder of its file keys. A program has one, the process's. A test that runs
// several programs in one process (computers of one account) gives each its own, through
// SharedSpaceKey in that program's dependency values, so that each holds its own values as each
// program does. A handle made from a key takes its box from the space the current values name.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Shared/SharedBox.hpp"

namespace Platform {

namespace detail {
class SharedSettingsFile;
}

class SharedSpace {
 public:
  // A space of its own: its settings file ("settings.json") and its files in `folder`, laid out as
  // the program's folders are under VORNA_HOME (the cache in "cache"). A file key that locates its
  // own file in the program's data or cache folder finds it at the same place in `folder`.
  explicit SharedSpace(std::filesystem::path folder);
  // Writes what its files still hold back.
  ~SharedSpace();
  SharedSpace(const SharedSpace&) = delete;
  SharedSpace& operator=(const SharedSpace&) = delete;

  // The process's space: its folders are the program's (AppPaths).
  static SharedSpace& process();

  // The names of the keys opened in this space so far (a test's check that nothing strayed in).
  std::vector<std::string> keyNames();

  // Writes every file still held back, outside the space's lock (a write takes the file's).
  void flush();
  // Forgets every key's value (and the settings file's contents); see SharedTesting::resetAllKeys.
  void reset();

  // The space's box for the key, made by `make` (given the key's storage) the first time.
  // Throws std::logic_error when the key was opened before with another value type.
  std::shared_ptr<detail::SharedBoxBase> findOrMake(
      const detail::SharedBoxRequest& request,
      const std::function<std::shared_ptr<detail::SharedBoxBase>(std::shared_ptr<detail::SharedStorage>)>& make);

 private:
  SharedSpace() = default;  // the process's
  std::filesystem::path filePath(const detail::SharedBoxRequest& request) const;
  std::filesystem::path settingsFile() const;

  using Boxes = std::map<std::string, std::shared_ptr<detail::SharedBoxBase>, std::less<>>;
  std::optional<std::filesystem::path> folder_;  // none: the program's folders
  std::mutex mutex_;
  Boxes memory_;
  Boxes settings_;
  Boxes files_;  // by their file's path, so that two keys naming one file share one value
  std::shared_ptr<detail::SharedSettingsFile> settingsFile_;
};

}  // namespace Platform
