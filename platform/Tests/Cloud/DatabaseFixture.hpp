#pragma once

#include "CloudTestSupport.hpp"

#include "platform/Cloud/Database.hpp"
#include "platform/CloudTestServer/CloudTestDatabase.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/TestSupport/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform::CloudTesting {

using namespace Platform::Cloud;
using namespace std::chrono_literals;

inline constexpr const char* projectID = "demo-vorna";

// The query of one user's tasks, as the owner rule requires.
inline Query tasksOf(const std::string& uid) {
  Query query{.collection = "tasks"};
  query.where("userID", Query::Operator::equal, uid);
  return query;
}

// Waits for a condition the client reaches on its own threads; a ceiling turns a hang into a
// failure instead of a stuck test.
inline bool eventually(const std::function<bool()>& condition, std::chrono::seconds ceiling = 20s) {
  const auto end = std::chrono::steady_clock::now() + ceiling;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Every event a listener received, in order.
template <class Snapshot>
class Recorder {
 public:
  std::function<void(const Snapshot*, const CloudError*)> callback() {
    return [this](const Snapshot* snapshot, const CloudError* error) {
      std::lock_guard lock(mutex_);
      if (snapshot) {
        events_.push_back(*snapshot);
      } else {
        errors_.push_back(error->code());
      }
    };
  }
  std::vector<Snapshot> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<CloudError::Code> errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
  }
  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return events_.size();
  }
  Snapshot last() const {
    std::lock_guard lock(mutex_);
    return events_.back();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Snapshot> events_;
  std::vector<CloudError::Code> errors_;
};

// A fresh test service and a client signed in as "u1", with its store in a fresh folder.
class DatabaseFixture : public ::testing::Test {
 public:
  void SetUp() override {
    root = folder.path() / std::to_string(++rounds);  // a row that runs SetUp again starts afresh
    fake = std::make_unique<CloudTest::CloudTestDatabase>(projectID);
    fake->acceptToken("token-u1", "u1");
    fake->acceptToken("token-u2", "u2");
    database = open(fake->url());
    database->signIn(userOne());
  }
  void TearDown() override {
    database.reset();
    fake.reset();
  }

  std::unique_ptr<Database> open(const std::string& url) {
    return std::make_unique<Database>(DatabaseSettings{url, projectID, root}, clock);
  }
  static DatabaseUser user(const std::string& uid) {
    return {uid, [uid](bool) { return "token-" + uid; }};
  }
  static DatabaseUser userOne() { return user("u1"); }

  // An address where nothing listens.
  static std::string unreachable() { return "http://127.0.0.1:9"; }

  // Until the client has heard the service's latest version and every callback has run.
  void settle(Database& db) {
    ASSERT_TRUE(eventually([&] { return db.heardVersion() >= fake->version(); })) << "the client fell behind";
    db.drainDeliveries();
  }
  void settle() { settle(*database); }

  // Runs the task on the pool, which outlives it, and blocks for its value.
  template <class T>
  T await(Async<T> task) {
    return Testing::run(std::move(task));
  }

  static Map task(const std::string& uid, const std::string& title) { return Map{{"userID", uid}, {"title", title}}; }

  Testing::TemporaryFolder folder;
  std::filesystem::path root;
  int rounds = 0;
  std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
  std::unique_ptr<CloudTest::CloudTestDatabase> fake;
  std::unique_ptr<Database> database;
};

}  // namespace Platform::CloudTesting
