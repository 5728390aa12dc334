#pragma once

#include <gmock/gmock.h>

#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/Cloud/Auth.hpp"
#include "platform/Cloud/AuthError.hpp"
#include "platform/Cloud/CloudConfiguration.hpp"
#include "platform/Cloud/CloudError.hpp"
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
// An error crosses over as plain values and is thrown anew here, so no exception object is shared
// between threads.
template <class T>
T run(Async<T> task) {
  using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
  struct Outcome {
    std::optional<Value> value;
    enum class Error { none, auth, storage, cloud, other } error = Error::none;
    int code = 0;
    std::string description;
  };
  auto promise = std::make_shared<std::promise<Outcome>>();
  auto future = promise->get_future();
  spawn(Executors::pool(), [promise, task = std::move(task)]() mutable -> Async<void> {
    Outcome outcome;
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        outcome.value.emplace();
      } else {
        outcome.value.emplace(co_await std::move(task));
      }
    } catch (const Cloud::AuthError& error) {
      outcome = {std::nullopt, Outcome::Error::auth, error.numericCode(), error.description()};
    } catch (const Cloud::StorageError& error) {
      outcome = {std::nullopt, Outcome::Error::storage, static_cast<int>(error.kind()),
                 std::to_string(error.status()) + "\n" + error.what()};
    } catch (const Cloud::CloudError& error) {
      outcome = {std::nullopt, Outcome::Error::cloud, static_cast<int>(error.code()), error.description()};
    } catch (const std::exception& error) {
      outcome = {std::nullopt, Outcome::Error::other, 0, error.what()};
    }
    promise->set_value(std::move(outcome));
  });
  Outcome outcome = future.get();
  switch (outcome.error) {
    case Outcome::Error::none: break;
    case Outcome::Error::auth: throw Cloud::AuthError(static_cast<Cloud::AuthError::Code>(outcome.code), outcome.description);
    case Outcome::Error::storage: {
      const auto newline = outcome.description.find('\n');
      throw Cloud::StorageError(static_cast<Cloud::StorageError::Kind>(outcome.code), outcome.description.substr(newline + 1),
                                std::stoi(outcome.description.substr(0, newline)));
    }
    case Outcome::Error::cloud:
      throw Cloud::CloudError(static_cast<Cloud::CloudError::Code>(outcome.code), outcome.description);
    case Outcome::Error::other: throw std::runtime_error(outcome.description);
  }
  if constexpr (!std::is_void_v<T>) return std::move(*outcome.value);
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
