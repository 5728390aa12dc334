#include "app/Sources/Data/Firebase/FirestoreClients/AIChatFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/AreaFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectSectionFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/StreakFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TagsFirestoreClient.hpp"

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/CloudSyncGate.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreError.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Log/Logger.hpp"

// The live clients: the sync gate in front of a cloud database this build does not have. While the
// gate is closed (cloud sync off, nobody signed in: the only state a user can reach today) they
// behave exactly as the full clients do, sending and reading nothing. Once open they fail loudly
// rather than pretend a write reached the cloud.
namespace Vorna {

namespace {

class GatedStreakClient final : public StreakFirestoreClient {
 public:
  Platform::Async<void> uploadStreak(Streak /*streak*/) const override {
    auto gate = CloudSyncGate::syncingUserID();
    if (co_await std::move(gate)) {
      throw FirestoreError(FirestoreError::Code::unavailable);
    }
  }
  Platform::Async<void> uploadDailyProgress(DailyProgress /*progress*/) const override {
    auto gate = CloudSyncGate::syncingUserID();
    if (co_await std::move(gate)) {
      throw FirestoreError(FirestoreError::Code::unavailable);
    }
  }
};

// Writes fail loudly once the gate is open.
Platform::Async<void> refuseWhenSyncing() {
  auto gate = CloudSyncGate::syncingUserID();
  if (co_await std::move(gate)) {
    throw FirestoreError(FirestoreError::Code::unavailable);
  }
}

class GatedAIChatClient final : public AIChatFirestoreClient {
 public:
  Platform::Async<void> saveThread(AIChatThread /*thread*/) const override {
    auto refusing = refuseWhenSyncing();
    co_await std::move(refusing);
  }
};


}  // namespace

std::shared_ptr<AIChatFirestoreClient> AIChatFirestoreClient::live() { return std::make_shared<GatedAIChatClient>(); }
std::shared_ptr<StreakFirestoreClient> StreakFirestoreClient::live() { return std::make_shared<GatedStreakClient>(); }

Platform::Async<void> StreakFirestoreClient::deleteDailyProgresses(Platform::Date /*dayStart*/) const {
  auto refusing = refuseWhenSyncing();
  co_await std::move(refusing);
}

}  // namespace Vorna
