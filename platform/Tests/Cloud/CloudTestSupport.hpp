#pragma once

#include <gmock/gmock.h>

#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Cloud/Auth.hpp"
#include "platform/Cloud/AuthError.hpp"
#include "platform/Cloud/CloudConfiguration.hpp"
#include "platform/Cloud/Storage.hpp"
#include "platform/CloudTestServer/CloudTestServer.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/Clock.hpp"
#include "platform/Concurrency/Executors.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/Keychain/InMemoryKeychain.hpp"

namespace Platform::Testing {

// A continuous clock whose sleeps end at once, moving it on by what they slept; they are recorded
// so a test sees the waits between retries without waiting them.
class SkippingClock final : public Clock {
 public:
  Instant now() const override {
    const std::lock_guard lock(mutex_);
    return now_;
  }
  [[nodiscard]] Async<void> sleep(Duration duration) override {
    {
      const std::lock_guard lock(mutex_);
      now_ += duration;
      sleeps_.push_back(duration);
    }
    co_return;
  }
  void advance(Duration by) {
    const std::lock_guard lock(mutex_);
    now_ += by;
  }
  std::vector<Duration> sleeps() const {
    const std::lock_guard lock(mutex_);
    return sleeps_;
  }

 private:
  mutable std::mutex mutex_;
  Instant now_{};
  std::vector<Duration> sleeps_;
};

// Runs a task to its end on the pool and gives its value (or throws its error): the clients hop
// between the pool and their own strands, which a test thread's own loop would not keep turning.
template <class T>
T run(Async<T> task) {
  auto promise = std::make_shared<std::promise<T>>();
  auto future = promise->get_future();
  spawn(Executors::pool(), [promise, task = std::move(task)]() mutable -> Async<void> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        promise->set_value();
      } else {
        promise->set_value(co_await std::move(task));
      }
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  return future.get();
}

// The AuthError a task ended with; nothing when it succeeded.
template <class T>
std::optional<Cloud::AuthError> authError(Async<T> task) {
  try {
    run(std::move(task));
  } catch (const Cloud::AuthError& error) {
    return error;
  }
  return std::nullopt;
}

template <class T>
std::optional<Cloud::StorageError> storageError(Async<T> task) {
  try {
    run(std::move(task));
  } catch (const Cloud::StorageError& error) {
    return error;
  }
  return std::nullopt;
}

inline constexpr const char* adaEmail = "ada@example.com";
inline constexpr const char* adaPassword = "analytical-engine";

// The fake on its own clock, and clients of it over one HTTP client, one in-memory keyring and a
// skipping clock. Clients are made by the test and go before the server.
struct CloudFixture : ::testing::Test {
  mutable std::mutex clockMutex;
  Date fakeNow{819016200.0};  // 2026-12-15T08:30:00Z
  CloudTestServer server{CloudTestServer::Options{{.now = [this] { return fakeNowValue(); }}, 0}};
  std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
  std::shared_ptr<InMemoryKeychain> keychain = std::make_shared<InMemoryKeychain>();
  std::shared_ptr<SkippingClock> clock = std::make_shared<SkippingClock>();

  Date fakeNowValue() const {
    const std::lock_guard lock(clockMutex);
    return fakeNow;
  }
  void advanceFake(double seconds) {
    const std::lock_guard lock(clockMutex);
    fakeNow = fakeNow.addingTimeInterval(seconds);
  }

  Cloud::CloudConfiguration configuration() const {
    Cloud::CloudConfiguration configuration;
    configuration.apiKey = "vorna-fake-cloud";
    configuration.projectID = "vorna-fake-cloud";
    configuration.storageBucket = "vorna-fake-cloud";
    configuration.authURL = server.baseURL();
    configuration.tokenURL = server.baseURL();
    configuration.storageURL = server.baseURL();
    return configuration;
  }

  std::shared_ptr<Cloud::Auth> makeAuth(std::shared_ptr<KeychainStore> store) {
    return Cloud::Auth::make({configuration(), http, std::move(store), clock});
  }
  std::shared_ptr<Cloud::Auth> makeAuth() { return makeAuth(keychain); }

  std::shared_ptr<Cloud::Storage> makeStorage(std::shared_ptr<Cloud::Auth> auth) {
    return std::make_shared<Cloud::Storage>(Cloud::Storage::Options{configuration(), http, std::move(auth), clock});
  }

  // Ada's account, signed in through `auth`.
  Cloud::User signInAda(Cloud::Auth& auth) {
    if (!server.state().userByEmail(adaEmail)) server.state().addUser(adaEmail, adaPassword);
    return run(auth.signIn(adaEmail, adaPassword)).user;
  }
};

}  // namespace Platform::Testing
