#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/OAuth/LoopbackListener.hpp"

namespace Platform {
namespace {

using namespace std::chrono_literals;

constexpr const char* signInState = "state-1";

// A client connection to the listener; closed with the object.
class Connection {
 public:
  explicit Connection(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~Connection() { ::close(fd_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool connected() const { return connected_; }
  bool send(const std::string& text) { return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size()); }
  // Everything until the listener closes the connection; none when `limit` passes first.
  std::optional<std::string> readToEnd(std::chrono::milliseconds limit) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left <= 0ms) return std::nullopt;
      pollfd polled{fd_, POLLIN, 0};
      if (::poll(&polled, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) return text;
      text.append(buffer, static_cast<std::size_t>(got));
    }
  }

 private:
  int fd_;
  bool connected_ = false;
};

std::string redirect(const std::string& query) {
  return "GET /?" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// Connections that send a byte of a head every 100 ms, as a local user stalling the sign-in
// would, until they are closed on them or told to stop.
struct Tricklers {
  Tricklers(int port, int count) {
    for (int i = 0; i < count; ++i) connections.push_back(std::make_unique<Connection>(port));
    thread = std::thread([this] {
      const std::string head = "GET /?state=state-1&code=slow HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: ";
      for (std::size_t sent = 0; !stop; ++sent) {
        for (auto& connection : connections) {
          if (!connection->send(std::string(1, sent < head.size() ? head[sent] : 'x'))) ++refusedSends;
        }
        std::this_thread::sleep_for(100ms);
        if (sent > 150) break;  // 15 s: well past any deadline
      }
    });
  }
  ~Tricklers() {
    stop = true;
    thread.join();
  }
  std::vector<std::unique_ptr<Connection>> connections;
  std::atomic<bool> stop = false;
  std::atomic<int> refusedSends = 0;
  std::thread thread;
};

TEST(LoopbackListener, ASlowConnectionHoldsUpNeitherTheRedirectNorItsAnswer) {
  std::promise<LoopbackRedirect::Outcome> seen;
  LoopbackListener listener(signInState, [&seen](const LoopbackRedirect::Outcome& outcome) {
    seen.set_value(outcome);
    return SignInPage::Kind::signedIn;
  });
  const Tricklers slow(listener.port(), 4);
  std::this_thread::sleep_for(200ms);  // the slow ones are in first

  Connection browser(listener.port());
  ASSERT_TRUE(browser.connected());
  ASSERT_TRUE(browser.send(redirect("state=state-1&code=abc")));
  // Far below the minutes the slow connections could go on for.
  const auto reply = browser.readToEnd(5s);
  ASSERT_TRUE(reply.has_value());
  EXPECT_TRUE(reply->starts_with("HTTP/1.1 200 OK\r\n")) << *reply;
  EXPECT_NE(reply->find("Cache-Control: no-store"), std::string::npos);
  EXPECT_EQ(seen.get_future().get(), LoopbackRedirect::Outcome(LoopbackRedirect::Granted{"abc"}));
}

TEST(LoopbackListener, AConnectionThatTricklesItsHeadIsClosedUnansweredAfterTwoSeconds) {
  std::atomic<int> redirects = 0;
  LoopbackListener listener(signInState, [&redirects](const LoopbackRedirect::Outcome&) {
    ++redirects;
    return SignInPage::Kind::signedIn;
  });
  Tricklers slow(listener.port(), 1);
  // The listener closes it: what it read so far is no answer at all.
  const auto reply = slow.connections[0]->readToEnd(10s);
  ASSERT_TRUE(reply.has_value()) << "still open after 10 s";
  EXPECT_EQ(*reply, "");
  EXPECT_EQ(redirects, 0);
}

TEST(LoopbackListener, ALaterRedirectOrAnotherRequestIsRefused) {
  LoopbackListener listener(signInState, [](const LoopbackRedirect::Outcome&) { return SignInPage::Kind::signedIn; });
  struct Row {
    const char* name;
    std::string request;
    const char* status;
  };
  const Row rows[] = {{"the redirect", redirect("state=state-1&code=abc"), "HTTP/1.1 200 OK"},
                      {"the same again", redirect("state=state-1&code=abc"), "HTTP/1.1 400 Bad Request"},
                      {"a wrong state", redirect("state=other&code=abc"), "HTTP/1.1 400 Bad Request"},
                      {"another method", "POST /?state=state-1&code=abc HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
                      {"a head past 16 KB", "GET /?" + std::string(17 * 1024, 'a'), "HTTP/1.1 400 Bad Request"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Connection browser(listener.port());
    ASSERT_TRUE(browser.send(row.request));
    const auto reply = browser.readToEnd(5s);
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->starts_with(std::string(row.status) + "\r\n")) << reply->substr(0, 40);
  }
}

// The account manager destroys the listener on its actor while the redirect's handler still waits
// for the sign-in's end: the destructor returns at once, the port takes no more connections, and
// the waiting answer still leaves once the handler returns.
TEST(LoopbackListener, DestroyingItWaitsForNoThread) {
  std::promise<void> entered;
  std::promise<void> release;
  auto released = release.get_future().share();
  auto listener = std::make_unique<LoopbackListener>(signInState, [&entered, released](const LoopbackRedirect::Outcome&) {
    entered.set_value();
    released.wait();
    return SignInPage::Kind::signedIn;
  });
  const int port = listener->port();
  Connection browser(port);
  ASSERT_TRUE(browser.send(redirect("state=state-1&code=abc")));
  entered.get_future().wait();

  listener.reset();  // with the handler still waiting: a join here would never return

  EXPECT_FALSE(Connection(port).connected());
  release.set_value();
  const auto reply = browser.readToEnd(5s);
  ASSERT_TRUE(reply.has_value());
  EXPECT_TRUE(reply->starts_with("HTTP/1.1 200 OK\r\n"));
}

}  // namespace
}  // namespace Platform
