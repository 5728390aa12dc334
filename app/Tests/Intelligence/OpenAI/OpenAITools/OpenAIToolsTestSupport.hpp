#pragma once

// Before any Qt header: Qt defines `emit` as a macro, and asio has a member of that name.
#include "platform/Concurrency/Asio.hpp"
// clang-format off
#include <gmock/gmock.h>
// clang-format on

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Intelligence/AIChatThreadSaver.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/OpenAITool.hpp"
#include "app/Tests/Intelligence/ProposalFixtures.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/TimeZone.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/FeatureTest.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace Vorna::Testing {

class SlowRecordingChatClient final : public AIChatFirestoreClient {
 public:
  explicit SlowRecordingChatClient(std::shared_ptr<Platform::TestClock> clock) : clock_(std::move(clock)) {}
  Platform::Async<void> saveThread(AIChatThread thread) const override {
    {
      std::lock_guard lock(mutex);
      ++started;
    }
    if (delay.count() > 0) {
      auto sleeping = clock_->sleep(delay);
      co_await std::move(sleeping);
    }
    std::lock_guard lock(mutex);
    saved.push_back(std::move(thread));
  }
  std::chrono::milliseconds delay{0};
  mutable std::mutex mutex;
  mutable int started = 0;
  mutable std::vector<AIChatThread> saved;

 private:
  std::shared_ptr<Platform::TestClock> clock_;
};

inline ZelCore::Project project(std::string id, std::string title, std::string areaID = "", std::string color = "#111111") {
  return ZelCore::Project(std::move(areaID), false, std::move(color), std::nullopt, "", "folder", std::move(id), 0, false,
                          false, "", {}, std::move(title));
}

inline ZelCore::ProjectSection section(std::string id, std::string title, std::string projectID, std::int64_t index = 0) {
  return ZelCore::ProjectSection("#222222", false, std::move(id), index, false, std::move(projectID), std::move(title));
}

// Pins the process's time zone for a scope.
struct ScopedTimeZone {
  explicit ScopedTimeZone(const char* identifier) { Platform::TimeZone::setProcessDefault(Platform::TimeZone::fromIdentifier(identifier)); }
  ~ScopedTimeZone() { Platform::TimeZone::setProcessDefault(Platform::TimeZone::utc()); }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;
};

// The tools over the test's loop, clock, pinned date (2023-11-14 22:13:20 UTC) and incrementing
// ids, in UTC, with a fresh data folder and a recording cloud client of the chat thread.
class OpenAIToolsTest : public Platform::FeatureTest {
 protected:
  OpenAIToolsTest() {
    loadEnglishStrings();
    auto values = Platform::DependencyValues::processDefault();
    auto firestore = std::make_shared<FirestoreClient>();
    firestore->aiChatClient = chatClient;
    values.set<FirestoreClientKey>(std::shared_ptr<const FirestoreClient>(firestore));
    values.set<AIChatThreadSaverKey>(std::make_shared<AIChatThreadSaver>());
    Platform::DependencyValues::setProcessDefault(values);
  }

  std::string call(const OpenAITool& tool, const std::string& arguments) {
    auto task = Platform::spawn(loop.executor(), tool.call(Platform::Json::parse(arguments)));
    loop.runUntilIdle();
    return task.resultNow();
  }

  // The error text a call ends with (the model reads it after "tool error: ").
  std::string failure(const OpenAITool& tool, const std::string& arguments) {
    try {
      (void)call(tool, arguments);
    } catch (const std::exception& error) {
      return error.what();
    }
    return "no error";
  }

  static std::vector<Platform::Json> lines(const std::string& text) {
    std::vector<Platform::Json> rows;
    std::size_t start = 0;
    while (start < text.size()) {
      const auto end = std::min(text.find('\n', start), text.size());
      rows.push_back(Platform::Json::parse(text.substr(start, end - start)));
      start = end + 1;
    }
    return rows;
  }

  // The "id" of every row a call answers, in order.
  std::vector<std::string> ids(const OpenAITool& tool, const std::string& arguments) {
    std::vector<std::string> found;
    for (const auto& row : lines(call(tool, arguments))) found.push_back(row["id"]);
    return found;
  }

  static Platform::Date utc(const char* text);

  ScopedTimeZone zone{"UTC"};
  Platform::SharedTesting::TemporaryHome home;
  std::shared_ptr<SlowRecordingChatClient> chatClient = std::make_shared<SlowRecordingChatClient>(clock);
};

}  // namespace Vorna::Testing
