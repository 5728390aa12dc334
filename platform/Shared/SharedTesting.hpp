#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Platform {

class Clock;

// Test hooks for shared keys.
struct SharedTesting {
  // Forgets every key's value (and the settings file's contents), so the next handle made from a
  // key starts from its storage or its default. Handles made before keep their old values.
  static void resetAllKeys();

  // The clock that coalesced file writes wait on (a test's TestClock); none puts the steady clock
  // back. Returns the previous one.
  static std::shared_ptr<Clock> useWriteClock(std::shared_ptr<Clock> clock);

  // A fresh, empty folder as VORNA_HOME for its lifetime, with every key reset on entry and exit;
  // the folder is removed afterwards and the previous VORNA_HOME restored. Every path the program
  // derives from VORNA_HOME (AppPaths) follows at once.
  class TemporaryHome {
   public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;
    const std::filesystem::path& path() const { return path_; }

   private:
    std::filesystem::path path_;
    std::optional<std::string> previous_;
  };
};

}  // namespace Platform
