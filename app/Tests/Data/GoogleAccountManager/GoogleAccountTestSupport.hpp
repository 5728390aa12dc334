#pragma once

// What the account manager's tests share: a feature-test fixture whose keyring is an in-memory
// one the test can inspect, whose `date` is a number the test sets, and whose window key answers
// a window that counts how often it was raised.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/Sources/Data/GoogleAccountManager/GoogleAccount.hpp"
#include "app/Sources/Data/GoogleAccountManager/GoogleAccountManager.hpp"
#include "app/Sources/Data/GoogleAccountManager/SignInWindowKey.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Feature/RunUntilEnded.hpp"
#include "platform/Keychain/InMemoryKeychain.hpp"
#include "platform/Keychain/KeychainKey.hpp"

namespace Vorna::GoogleAccountTesting {

inline GoogleAccount account(std::string email, double expiresAt = 900'000'000, std::string refreshToken = "refresh") {
  return {std::move(email), "access", std::move(refreshToken), Platform::Date(expiresAt), std::nullopt, ""};
}

class GoogleAccountTest : public Platform::FeatureTest {
 protected:
  GoogleAccountTest() {
    auto values = Platform::DependencyValues::processDefault();
    values.set<Platform::KeychainKey>(keychain);
    values.set<Platform::DateKey>(Platform::DateGenerator([seconds = seconds] { return Platform::Date(seconds->load()); }));
    values.set<SignInWindowKey>([raised = raised, hasWindow = hasWindow]() -> std::optional<SignInWindowKey::Raise> {
      if (!hasWindow->load()) return std::nullopt;
      return [raised] { ++*raised; };
    });
    Platform::DependencyValues::setProcessDefault(values);
  }

  // Runs the operation on the loop until it ends, letting outside threads (the fake, the sign-in's
  // listener) answer meanwhile; rethrows its error.
  template <class T>
  T run(Platform::Async<T> op, std::chrono::seconds limit = std::chrono::seconds(30)) {
    return Platform::Testing::runUntilEnded(loop, std::move(op), {.limit = limit});
  }

  // The error an operation ended with, as E; fails the test when it ended otherwise.
  template <class E, class T>
  std::optional<E> failure(Platform::Async<T> op) {
    return Platform::Testing::failureOf<E>([&] { return run(std::move(op)); });
  }

  std::optional<std::string> item(std::string_view name = GoogleAccountManager::accountsKey) {
    const auto bytes = keychain->read(name);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
  }
  void setItem(const std::string& text, std::string_view name = GoogleAccountManager::accountsKey) {
    keychain->write(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  std::vector<std::string> storedEmails() {
    std::vector<std::string> emails;
    for (const auto& stored : GoogleAccount::decodeList(item().value_or("[]"))) emails.push_back(stored.email);
    return emails;
  }

  std::shared_ptr<Platform::InMemoryKeychain> keychain = std::make_shared<Platform::InMemoryKeychain>();
  std::shared_ptr<std::atomic<double>> seconds = std::make_shared<std::atomic<double>>(819'016'200.0);
  std::shared_ptr<std::atomic<int>> raised = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<bool>> hasWindow = std::make_shared<std::atomic<bool>>(true);
  std::shared_ptr<GoogleAccountManager> manager = std::make_shared<GoogleAccountManager>();
};

}  // namespace Vorna::GoogleAccountTesting
