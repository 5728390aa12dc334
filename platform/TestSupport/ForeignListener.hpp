#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace Platform::Testing {

// A local-socket listener owned by another user (nobody), as someone sharing the machine could
// leave at a guessable name: it answers "ok" to every connection and keeps what it was sent. Only
// root can make one (a forked child drops to that user before it listens); tests skip otherwise.
//
// The child binds in a folder of the other user's; the socket file is then moved to `path`, so it
// can sit where that user could not have created it (a peer check must still tell it apart).
class ForeignListener {
 public:
  static constexpr uid_t foreignUser = 65534;
  static constexpr gid_t foreignGroup = 65534;
  static bool possible() { return ::geteuid() == 0; }

  explicit ForeignListener(const std::filesystem::path& path) : path_(path) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorna-foreign-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr || ::chown(pattern.c_str(), foreignUser, foreignGroup) != 0) return;
    own_ = pattern;
    const auto bound = own_ / "listener.sock";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (bound.string().size() >= sizeof address.sun_path) return;
    std::strncpy(address.sun_path, bound.c_str(), sizeof address.sun_path - 1);
    int ready[2];
    int received[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    if (::pipe2(received, O_CLOEXEC) != 0) {
      ::close(ready[0]);
      ::close(ready[1]);
      return;
    }
    child_ = ::fork();
    if (child_ == 0) serve(address, ready[1], received[1]);  // never returns
    ::close(ready[1]);
    ::close(received[1]);
    received_ = received[0];
    ::fcntl(received_, F_SETFL, O_NONBLOCK);
    pollfd wait{ready[0], POLLIN, 0};
    char byte = 0;
    const bool listening = child_ > 0 && ::poll(&wait, 1, 10'000) == 1 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    std::error_code error;
    if (listening) std::filesystem::rename(bound, path_, error);
    listening_ = listening && !error;
  }
  ForeignListener(const ForeignListener&) = delete;
  ForeignListener& operator=(const ForeignListener&) = delete;
  ~ForeignListener() {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    if (received_ >= 0) ::close(received_);
    std::error_code ignored;
    if (listening_) std::filesystem::remove(path_, ignored);
    if (!own_.empty()) std::filesystem::remove_all(own_, ignored);
  }

  bool listening() const { return listening_; }

  // Every byte clients have sent it so far.
  std::string received() {
    char buffer[4096];
    ssize_t n = 0;
    while (received_ >= 0 && (n = ::read(received_, buffer, sizeof buffer)) > 0) {
      text_.append(buffer, static_cast<std::size_t>(n));
    }
    return text_;
  }

 private:
  // The child: system calls only (the parent has threads), never back into the test.
  [[noreturn]] static void serve(const sockaddr_un& address, int ready, int received) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(foreignGroup) != 0 || ::setuid(foreignUser) != 0) ::_exit(2);
    ::umask(0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0) {
      ::_exit(3);
    }
    if (::write(ready, "R", 1) != 1) ::_exit(4);
    while (true) {
      const int client = ::accept(listener, nullptr, nullptr);
      if (client < 0) continue;
      char buffer[4096];
      ssize_t n = 0;
      while ((n = ::read(client, buffer, sizeof buffer)) > 0) {
        if (::write(received, buffer, static_cast<std::size_t>(n)) != n) ::_exit(5);
        if (std::memchr(buffer, '\n', static_cast<std::size_t>(n)) != nullptr) break;
      }
      if (::write(client, "ok\n", 3) != 3) {
        // The client went away first; the next one still gets its answer.
      }
      ::close(client);
    }
  }

  std::filesystem::path path_;
  std::filesystem::path own_;
  pid_t child_ = -1;
  int received_ = -1;
  bool listening_ = false;
  std::string text_;
};

}  // namespace Platform::Testing
