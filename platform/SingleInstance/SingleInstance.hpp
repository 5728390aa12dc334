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
// just bring the window forward, or "intent " and a request of the command line (a one-line JSON
// object of at most `maximumIntentBytes`), which the running program runs and answers on the same
// connection with one line of its own ("ok …" or "error …", at most `maximumAnswerBytes`). The socket is "vorna-<digest of the data folder>.sock", so two
// data folders never meet, in $XDG_RUNTIME_DIR when that is a folder of the user's with mode 0700,
// else in the private folder "runtime" of the data folder; never in a shared folder, where another
// user could take its name. Only when nobody answers does it take the lock in the data folder
// and listen itself; a socket file left by a program that died is removed then. A program that
// holds the lock but does not answer within the time-out (still starting, or hung) leaves the
// start `notAnswering`.
//
// The socket is the user's alone (its folder and file mode, and every peer's user id is checked on
// both sides: a listener of another user is taken for one that does not answer). The running
// program answers "ok" or "refused" and closes: a link line over `maximumLineBytes`, an intent
// line over its own limit or one that is neither is refused, and so is a connection that sends no
// full line within the time-out. An intent line is refused as well while nobody handles intents.
//
// A start that only runs a command (`listen` false) takes the lock when nobody answers but does
// not listen: later starts wait for the lock as they wait for a starting program.
//
// Call `claim` once the Qt application object exists and before the store opens. The instance it
// returns keeps the lock and the socket until it is destroyed; lines arrive on the Qt main thread.
class SingleInstance {
 public:
  static constexpr std::size_t maximumLineBytes = 4096;
  static constexpr std::string_view intentPrefix = "intent ";
  // The request after "intent ", and the whole answer line.
  static constexpr std::size_t maximumIntentBytes = 64 * 1024;
  static constexpr std::size_t maximumAnswerBytes = 4 * 1024 * 1024 + 16;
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
    handedOver,    // the running program took the line (and answered it: `answer`)
    refused,       // the running program refused the line
    notAnswering,  // neither an answer nor the lock within the time-out
  };
  struct Claim {
    Outcome outcome = Outcome::notAnswering;
    std::unique_ptr<SingleInstance> instance;  // only for `first`
    std::string answer;  // for `handedOver`: "ok" for a link, the answer line for an intent
  };

  static Claim claim(const std::filesystem::path& dataFolder, std::string_view line,
                     std::chrono::milliseconds timeout = defaultTimeout, bool listen = true);

  // An empty line, a link (text that parses as a URL with a scheme) of at most
  // `maximumLineBytes`, or `intentPrefix` and 1 to `maximumIntentBytes` bytes; without line breaks.
  static bool acceptsLine(std::string_view line);
  static bool isIntentLine(std::string_view line) { return line.starts_with(intentPrefix); }

  static std::filesystem::path socketPath(const std::filesystem::path& dataFolder);
  static std::filesystem::path lockPath(const std::filesystem::path& dataFolder);

  // Called for each line a later start handed over, once it has been answered "ok".
  void onLine(std::function<void(const std::string&)> handler);
  // Called for each intent request (the text after `intentPrefix`) on the Qt main thread. The
  // handler calls `answer` once, on the Qt main thread, with the answer line; an answer for a
  // start that has gone meanwhile is dropped.
  using Answer = std::function<void(std::string)>;
  void onIntent(std::function<void(const std::string& request, Answer answer)> handler);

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
