#include "platform/OAuth/LoopbackListener.hpp"

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/OAuth/OAuthError.hpp"

namespace Platform {
namespace {

// Set while one of a listener's threads runs a request, so that a listener destroyed there does
// not wait for the very thread it runs on.
thread_local bool onListenerThread = false;

}  // namespace

struct LoopbackListener::Core {
  std::string expectedState;
  OnRedirect onRedirect;
  httplib::Server server;
  std::thread thread;
  std::atomic<bool> listenEnded = false;
  int port = 0;
  std::mutex mutex;
  bool counted = false;

  SignInPage::Kind handle(const httplib::Request& request) {
    const auto outcome = LoopbackRedirect::read(request.method, request.target, expectedState);
    if (std::holds_alternative<LoopbackRedirect::Refused>(outcome)) return SignInPage::Kind::refused;
    {
      const std::lock_guard lock(mutex);
      if (counted) return SignInPage::Kind::refused;
      counted = true;
    }
    return onRedirect(outcome);
  }
};

LoopbackListener::LoopbackListener(std::string expectedState, OnRedirect onRedirect) : core_(std::make_shared<Core>()) {
  core_->expectedState = std::move(expectedState);
  core_->onRedirect = std::move(onRedirect);
  httplib::Server& server = core_->server;
  // One request per connection: a browser's idle keep-alive connection must not hold the stop.
  server.set_keep_alive_max_count(1);
  server.set_read_timeout(10, 0);
  server.set_write_timeout(10, 0);
  server.set_payload_max_length(64 * 1024);
  server.new_task_queue = [] { return new httplib::ThreadPool(2); };  // the server owns it
  Core* core = core_.get();
  const auto answer = [core](const httplib::Request& request, httplib::Response& reply) {
    onListenerThread = true;
    const SignInPage::Kind page = core->handle(request);
    onListenerThread = false;
    reply.status = SignInPage::status(page);
    reply.set_header("Cache-Control", "no-store");
    reply.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    reply.set_header("Referrer-Policy", "no-referrer");
    reply.set_content(SignInPage::html(page), "text/html; charset=utf-8");
  };
  // Every method reaches the reader, which refuses all but GET.
  server.Get(".*", answer);
  server.Post(".*", answer);
  server.Put(".*", answer);
  server.Patch(".*", answer);
  server.Delete(".*", answer);
  server.Options(".*", answer);
  core_->port = server.bind_to_any_port("127.0.0.1");
  if (core_->port <= 0) throw OAuthError(OAuthError::Kind::authorizationFailed);
  // The thread holds the core, so a listener left to end by itself still has its server.
  core_->thread = std::thread([core = core_] {
    core->server.listen_after_bind();
    core->listenEnded = true;
  });
  // A stop is only heard once the server runs; until then it would be lost.
  while (!server.is_running() && !core_->listenEnded) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

LoopbackListener::~LoopbackListener() {
  core_->server.stop();
  if (!core_->thread.joinable()) return;
  if (onListenerThread) {
    core_->thread.detach();
  } else {
    core_->thread.join();
  }
}

int LoopbackListener::port() const { return core_->port; }

std::string LoopbackListener::redirectURI() const { return "http://127.0.0.1:" + std::to_string(core_->port); }

std::function<void()> LoopbackListener::stopper() const {
  return [weak = std::weak_ptr<Core>(core_)] {
    if (const auto core = weak.lock()) core->server.stop();
  };
}

}  // namespace Platform
