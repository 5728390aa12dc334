#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QLocalServer;

namespace Platform {

// One running program per data folder, so its settings file and its store have one writer.
//
// A start first tries the running program's socket and hands it one line: a link, or nothing to
// just bring the window forward. The socket is "vorna-<digest of the data folder>.sock", so two
// data folders never meet, in $XDG_RUNTIME_DIR when that is a folder of the user's with mode 0700,
// else in the private folder "runtime" of the data folder; never in a shared folder, where another
// user could take its name. Only when nobody answers does it take the lock in the data folder
// and listen itself; a socket file left by a program that died is removed then. A program that
// holds the lock but does not answer within the time-out (still starting, or hung) leaves the
// start `notAnswering`.
//
// The socket is the user's alone (its folder and file mode, and every peer's user id is checked on
// both sides: a listener of another user is taken for one that does not answer). The running
// program answers "ok" or "refused" and closes: a line over `maximumLineBytes` or one that is not a
// link is refused, and so is a connection that sends no full line within the time-out.
//
// Call `claim` once the Qt application object exists and before the store opens. The instance it
// returns keeps the lock and the socket until it is destroyed; lines arrive on the Qt main thread.
class SingleInstance {
 public:
  static constexpr std::size_t maximumLineBytes = 4096;
  // A busy running program (an import, a sync on a slow machine) still answers within this. An
  // instrumented build runs the program many times slower, so it waits longer before it calls the
  // running program hung.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  static constexpr std::chrono::milliseconds defaultTimeout{60000};
#else
  static constexpr std::chrono::milliseconds defaultTimeout{5000};
#endif

  enum class Outcome {
    first,         // this process is the running program now
    handedOver,    // the running program took the line: this process is done
    refused,       // the running program refused the line
    notAnswering,  // neither an answer nor the lock within the time-out
  };
  struct Claim {
    Outcome outcome = Outcome::notAnswering;
    std::unique_ptr<SingleInstance> instance;  // only for `first`
  };

  static Claim claim(const std::filesystem::path& dataFolder, std::string_view line,
                     std::chrono::milliseconds timeout = defaultTimeout);

  // An empty line, or a link (text that parses as a URL with a scheme) of at most
  // `maximumLineBytes`, without line breaks.
  static bool acceptsLine(std::string_view line);

  static std::filesystem::path socketPath(const std::filesystem::path& dataFolder);
  static std::filesystem::path lockPath(const std::filesystem::path& dataFolder);

  // Called for each line a later start handed over, once it has been answered "ok".
  void onLine(std::function<void(const std::string&)> handler);

  struct Private;
  // Only `claim` can make one.
  class Passkey {
    friend class SingleInstance;
    Passkey() = default;
  };
  SingleInstance(Passkey, std::unique_ptr<Private> d);
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;
  ~SingleInstance();

 private:
  std::unique_ptr<Private> d_;
};

}  // namespace Platform
