#include "platform/OAuth/LoopbackListener.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/OAuth/OAuthError.hpp"

namespace Platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

// What one connection gets to send its request line and headers, whatever it trickles meanwhile.
constexpr auto headDeadline = std::chrono::seconds(2);
// A head longer than this is no browser's redirect.
constexpr std::size_t maximumHeadLength = 16 * 1024;
// Connections reading their heads at once; one more is closed at once.
constexpr std::size_t maximumPendingConnections = 32;
// What the answer of the one redirect that counts may take to leave.
constexpr int answerSendSeconds = 2;

std::string reasonPhrase(int status) { return status == 200 ? "OK" : "Bad Request"; }

std::string responseText(SignInPage::Kind page) {
  const int status = SignInPage::status(page);
  const std::string body = SignInPage::html(page);
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
  text += "Content-Type: text/html; charset=utf-8\r\n";
  text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  text += "Cache-Control: no-store\r\n";
  text += "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'\r\n";
  text += "Referrer-Policy: no-referrer\r\n";
  text += "Connection: close\r\n\r\n";
  text += body;
  return text;
}

// Sends what the socket takes; a peer that reads nothing gets what fitted.
void sendAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (sent <= 0) {
      if (sent < 0 && errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// The method and target of a request head ("GET /?code=… HTTP/1.1").
std::pair<std::string_view, std::string_view> requestLine(std::string_view head) {
  const std::string_view line = head.substr(0, head.find("\r\n"));
  const auto firstSpace = line.find(' ');
  if (firstSpace == std::string_view::npos) return {line, {}};
  const std::string_view rest = line.substr(firstSpace + 1);
  return {line.substr(0, firstSpace), rest.substr(0, rest.find(' '))};
}

}  // namespace

// The listening socket and the thread that reads every connection's head with poll(): each gets
// `headDeadline` in all, so a connection that trickles bytes holds nothing up, and new ones are
// accepted meanwhile. The one redirect that counts is answered on a thread of its own, since its
// handler may wait for the sign-in's end. No thread is ever joined: each holds the core and ends
// by itself once the listener stops.
struct LoopbackListener::Core {
  std::string expectedState;
  OnRedirect onRedirect;
  int listenFd = -1;
  int wakeFd = -1;
  int port = 0;
  std::atomic<bool> stopping = false;
  std::mutex mutex;
  bool counted = false;

  ~Core() {
    if (listenFd >= 0) ::close(listenFd);
    if (wakeFd >= 0) ::close(wakeFd);
  }

  // Stops taking connections at once (a connect now is refused) and wakes the loop to end.
  void stop() {
    if (stopping.exchange(true)) return;
    ::shutdown(listenFd, SHUT_RDWR);
    const std::uint64_t one = 1;
    (void)!::write(wakeFd, &one, sizeof one);
  }

  struct Pending {
    int fd;
    SteadyClock::time_point deadline;
    std::string head;
  };

  static void run(const std::shared_ptr<Core>& core) {
    std::vector<Pending> pending;
    std::vector<pollfd> polled;
    while (!core->stopping) {
      polled.clear();
      polled.push_back({core->listenFd, POLLIN, 0});
      polled.push_back({core->wakeFd, POLLIN, 0});
      for (const auto& connection : pending) polled.push_back({connection.fd, POLLIN, 0});
      int timeout = -1;
      const auto now = SteadyClock::now();
      for (const auto& connection : pending) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(connection.deadline - now).count();
        timeout = timeout < 0 ? static_cast<int>(std::max<std::int64_t>(left, 0))
                              : std::min(timeout, static_cast<int>(std::max<std::int64_t>(left, 0)));
      }
      if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) break;
      if (core->stopping) break;
      // Heads first, by their positions in `polled`, before `pending` changes.
      std::vector<std::size_t> finished;
      for (std::size_t i = 0; i < pending.size(); ++i) {
        if (polled[i + 2].revents == 0) continue;
        if (core->readFrom(pending[i])) finished.push_back(i);
      }
      const auto after = SteadyClock::now();
      for (std::size_t i = pending.size(); i-- > 0;) {
        const bool done = std::ranges::find(finished, i) != finished.end();
        if (done || after >= pending[i].deadline) {
          if (!done) ::close(pending[i].fd);  // too slow: closed without an answer
          pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        }
      }
      if (polled[0].revents != 0) accept(core, pending);
    }
    for (const auto& connection : pending) ::close(connection.fd);
  }

  static void accept(const std::shared_ptr<Core>& core, std::vector<Pending>& pending) {
    while (true) {
      const int fd = ::accept4(core->listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      if (pending.size() >= maximumPendingConnections) {
        ::close(fd);
        continue;
      }
      pending.push_back({fd, SteadyClock::now() + headDeadline, {}});
    }
  }

  // Reads what arrived; true once the connection is dealt with (answered or gone).
  bool readFrom(Pending& connection) {
    char buffer[4096];
    while (true) {
      const ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
      if (got <= 0) {
        ::close(connection.fd);
        return true;
      }
      connection.head.append(buffer, static_cast<std::size_t>(got));
      if (connection.head.find("\r\n\r\n") != std::string::npos) {
        answer(connection.fd, connection.head);
        return true;
      }
      if (connection.head.size() > maximumHeadLength) {
        refuse(connection.fd);
        return true;
      }
    }
  }

  void refuse(int fd) {
    sendAll(fd, responseText(SignInPage::Kind::refused));
    ::close(fd);
  }

  void answer(int fd, const std::string& head) {
    const auto [method, target] = requestLine(head);
    const auto outcome = LoopbackRedirect::read(method, target, expectedState);
    if (std::holds_alternative<LoopbackRedirect::Refused>(outcome)) return refuse(fd);
    {
      const std::lock_guard lock(mutex);
      if (counted) return refuse(fd);
      counted = true;
    }
    // The handler may wait for the sign-in's end: not on the thread that reads the others.
    std::thread([core = shared(), fd, outcome] {
      const SignInPage::Kind page = core->onRedirect(outcome);
      // Blocking now, for as long as the answer may take to leave.
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      const timeval limit{answerSendSeconds, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
      sendAll(fd, responseText(page));
      ::close(fd);
    }).detach();
  }

  std::shared_ptr<Core> shared();
  std::weak_ptr<Core> self;
};

std::shared_ptr<LoopbackListener::Core> LoopbackListener::Core::shared() { return self.lock(); }

LoopbackListener::LoopbackListener(std::string expectedState, OnRedirect onRedirect) : core_(std::make_shared<Core>()) {
  core_->self = core_;
  core_->expectedState = std::move(expectedState);
  core_->onRedirect = std::move(onRedirect);
  core_->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  core_->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (core_->listenFd < 0 || core_->wakeFd < 0) throw OAuthError(OAuthError::Kind::authorizationFailed);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(core_->listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(core_->listenFd, 16) != 0 ||
      ::getsockname(core_->listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw OAuthError(OAuthError::Kind::authorizationFailed);
  }
  core_->port = ntohs(address.sin_port);
  std::thread([core = core_] { Core::run(core); }).detach();
}

LoopbackListener::~LoopbackListener() { core_->stop(); }

int LoopbackListener::port() const { return core_->port; }

std::string LoopbackListener::redirectURI() const { return "http://127.0.0.1:" + std::to_string(core_->port); }

std::function<void()> LoopbackListener::stopper() const {
  return [weak = std::weak_ptr<Core>(core_)] {
    if (const auto core = weak.lock()) core->stop();
  };
}

}  // namespace Platform
