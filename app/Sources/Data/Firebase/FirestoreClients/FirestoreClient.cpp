#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"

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

class GatedTaskClient final : public TaskFirestoreClient {
 public:
  Platform::Async<void> uploadTask(ZelCore::TaskDo /*task*/) const override {
    auto gate = CloudSyncGate::syncingUserID();
    if (co_await std::move(gate)) {
      throw FirestoreError(FirestoreError::Code::unavailable);
    }
  }

  Platform::Async<std::optional<ZelCore::TaskDo>> fetchTask(std::string /*id*/) const override {
    auto gate = CloudSyncGate::syncingUserID();
    if (co_await std::move(gate)) {
      throw FirestoreError(FirestoreError::Code::unavailable);
    }
    co_return std::nullopt;
  }

  Platform::Async<void> deleteTask(std::string id) const override {
    auto gate = CloudSyncGate::syncingUserID();
    if (co_await std::move(gate)) {
      const FirestoreError error(FirestoreError::Code::unavailable);
      logger_.error("Failed to delete Firestore task {}: {}", Platform::priv(id), Platform::priv(error.what()));
    }
  }

 private:
  Platform::Logger logger_{"TaskFirestoreClient"};
};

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

// The user document is written for any signed-in user, whatever the cloud sync setting.
class GatedUserClient final : public UserInfoFirestoreClient {
 public:
  Platform::Async<void> uploadUserInfo(UserInfo /*info*/) const override {
    const auto auth = Platform::Dependency<FirebaseAuthClientKey>{}();
    auto asking = auth->currentUserID();
    if (co_await std::move(asking)) {
      throw FirestoreError(FirestoreError::Code::unavailable);
    }
  }
};

}  // namespace

std::shared_ptr<TaskFirestoreClient> TaskFirestoreClient::live() { return std::make_shared<GatedTaskClient>(); }
std::shared_ptr<StreakFirestoreClient> StreakFirestoreClient::live() { return std::make_shared<GatedStreakClient>(); }
std::shared_ptr<UserInfoFirestoreClient> UserInfoFirestoreClient::live() { return std::make_shared<GatedUserClient>(); }

FirestoreClient FirestoreClient::live() {
  return FirestoreClient{
      .taskClient = TaskFirestoreClient::live(),
      .streakClient = StreakFirestoreClient::live(),
      .userClient = UserInfoFirestoreClient::live(),
  };
}

}  // namespace Vorna
