/*
 * Checks which pending notifications are withdrawn when an event's nudges are cancelled. The
 * fixture installs a fake centre as the process default, the test fills its pending list, and
 * cancelNudges then runs to completion on the test loop. The fake both applies and logs removals,
 * so the test can compare the calls made with what is left.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/EventNudges/EventNudgeScheduler.hpp"
#include "app/Sources/Data/TaskUtils/TaskReminderSchedulerKey.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Feature/FeatureTest.hpp"

namespace Vorna {
namespace {

using Platform::Json;

// A centre's pending list that records each removal call.
struct NudgeCentre : TaskReminderScheduler {
  // The overrides are const, so the lists they change have to be mutable.
  void add(Platform::NotificationRequest request) const override { pending.push_back(std::move(request)); }
  void removePending(std::vector<std::string> identifiers) const override {
    // Logged as one entry per call, before anything is erased, so two calls with one identifier
    // differ from one call with two, and an empty call would show up too.
    removals.push_back(identifiers);
    for (const auto& identifier : identifiers) {
      std::erase_if(pending, [&](const auto& request) { return request.identifier == identifier; });
    }
  }
  // Returns a copy, so a caller can walk the result while removePending erases from the list.
  std::vector<Platform::NotificationRequest> pendingRequests() const override { return pending; }
  mutable std::vector<Platform::NotificationRequest> pending;
  mutable std::vector<std::vector<std::string>> removals;
};

Platform::NotificationRequest pendingNudgeRequest(std::string identifier, Json userInfo) {
  Platform::NotificationRequest made;
  made.identifier = std::move(identifier);
  made.content.userInfo = std::move(userInfo);
  return made;
}

struct EventNudgeSchedulerTest : Platform::FeatureTest {
  EventNudgeSchedulerTest() {
    // The centre's member initialiser has already run when this body starts, so the shared pointer
    // is set here although it is declared further down.
    auto values = Platform::DependencyValues::processDefault();
    values.set<TaskReminderSchedulerKey>(centre);
    Platform::DependencyValues::setProcessDefault(values);
  }
  std::shared_ptr<NudgeCentre> centre = std::make_shared<NudgeCentre>();
};

TEST_F(EventNudgeSchedulerTest, OnlyTheEventsOwnNudgesAreWithdrawnOneCallEach) {
  // A match needs both the "ai-event-nudge-" prefix and a text eventID equal to "E1". The last
  // entry goes although its identifier says "other" and it has no aiEventNudge flag. Two of six
  // match, which leaves four.
  centre->pending = {
      pendingNudgeRequest("ai-event-nudge-E1-100", {{"aiEventNudge", true}, {"eventID", "E1"}}),
      pendingNudgeRequest("E1-5min", {{"eventID", "E1"}}),                          // a reminder, not a nudge
      pendingNudgeRequest("ai-event-nudge-E2-100", {{"eventID", "E2"}}),            // another event's
      pendingNudgeRequest("ai-event-nudge-E1-200", {{"eventID", 1}}),               // the id is not a text
      pendingNudgeRequest("ai-event-nudge-E1-300", Json::object()),                 // names no event
      pendingNudgeRequest("ai-event-nudge-other-400", {{"eventID", "E1"}}),         // named by its user info
  };
  loop.runToCompletion(EventNudgeSchedulerKey::liveValue()->cancelNudges("E1"));
  EXPECT_EQ(centre->removals,
            (std::vector<std::vector<std::string>>{{"ai-event-nudge-E1-100"}, {"ai-event-nudge-other-400"}}));
  EXPECT_EQ(centre->pending.size(), 4u);

  // The log grows across calls, so it is emptied to make the next check see the second
  // cancellation alone.
  centre->removals.clear();
  loop.runToCompletion(EventNudgeSchedulerKey::liveValue()->cancelNudges("E9"));
  EXPECT_TRUE(centre->removals.empty()) << "an event without nudges removes nothing";
}

}  // namespace
}  // namespace Vorna
