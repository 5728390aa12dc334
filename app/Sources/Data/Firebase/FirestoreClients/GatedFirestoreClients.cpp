/*
 * Asks CloudSyncGate whether a user is syncing and, by the answer, either ends without effect or
 * reports an error. Two helpers carry the outcome for all but the streak uploads, which test the
 * gate themselves: refuseWhenSyncing throws to the caller, while logWhenSyncing, used by the
 * project, section and area deletions, writes the error to the client's logger and returns
 * normally. The live() factories at the end hand the clients out behind their interfaces.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/AIChatFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/AIMemoryFirestoreClient.hpp"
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
    // The awaited result is only tested, not used. With the gate closed the coroutine ends
    // normally, so the caller sees success although nothing was sent.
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

// Uploads fail loudly once the gate is open; deletions log that and go on, as the full clients'
// deletions never fail towards their callers.
Platform::Async<void> refuseWhenSyncing() {
  auto gate = CloudSyncGate::syncingUserID();
  if (co_await std::move(gate)) {
    throw FirestoreError(FirestoreError::Code::unavailable);
  }
}

// The logger comes by reference and the message as a view, and both are read after the await, so
// they must outlive this coroutine. The callers pass their own member and a string literal, and
// await the result at once. The id is held by value and needs no such care.
Platform::Async<void> logWhenSyncing(const Platform::Logger& logger, std::string_view message, std::string id) {
  auto gate = CloudSyncGate::syncingUserID();
  if (co_await std::move(gate)) {
    // Built for its text only and not thrown, which is what lets the deletion end normally for its
    // caller.
    const FirestoreError error(FirestoreError::Code::unavailable);
    logger.error("{} {}: {}", Platform::pub(message), Platform::priv(id), Platform::priv(error.what()));
  }
}

// An exact, case-sensitive match: "inbox" is built in, while "Inbox" counts as an ordinary project
// id.
bool isBuiltInList(const std::string& id) { return id == "inbox" || id == "completed" || id == "deleted"; }

class GatedProjectClient final : public ProjectFirestoreClient {
 public:
  Platform::Async<std::optional<ZelCore::Project>> fetchProject(std::string /*id*/) const override {
    auto refusing = refuseWhenSyncing();
    co_await std::move(refusing);
    // Reached only with the gate closed, since the await above throws otherwise. The empty result
    // therefore means that nothing was read, not that the project does not exist.
    co_return std::nullopt;
  }
  Platform::Async<void> uploadProject(ZelCore::Project project) const override {
    // Tested before the gate, so uploading a built-in list ends quietly even while syncing, when
    // another project's upload throws.
    if (isBuiltInList(project.id)) co_return;
    auto refusing = refuseWhenSyncing();
    co_await std::move(refusing);
  }
  Platform::Async<void> deleteProject(std::string id) const override {
    // Leaves before the gate as well, so a built-in list does not even cause a log line.
    if (isBuiltInList(id)) co_return;
    auto logging = logWhenSyncing(logger_, "Failed to delete Firestore project", std::move(id));
    co_await std::move(logging);
  }

 private:
  // logWhenSyncing keeps a reference to this member across its await, so the client must stay
  // alive until a deletion it started has ended.
  Platform::Logger logger_{"ProjectFirestoreClient"};
};

// No section id is exempt here, unlike the built-in lists of the project client: each upload and
// deletion goes to the gate.
class GatedSectionClient final : public ProjectSectionFirestoreClient {
 public:
  Platform::Async<void> uploadSection(ZelCore::ProjectSection /*section*/) const override {
    auto refusing = refuseWhenSyncing();
    co_await std::move(refusing);
  }
  Platform::Async<void> deleteSection(std::string id) const override {
    auto logging = logWhenSyncing(logger_, "Failed to delete Firestore section", std::move(id));
    co_await std::move(logging);
  }

 private:
  Platform::Logger logger_{"ProjectSectionFirestoreClient"};
};

class GatedAreaClient final : public AreaFirestoreClient {
 public:
  Platform::Async<void> uploadArea(ZelCore::Area /*area*/) const override {
    auto refusing = refuseWhenSyncing();
    co_await std::move(refusing);
  }
  Platform::Async<void> deleteArea(std::string id) const override {
    auto logging = logWhenSyncing(logger_, "Error deleting area", std::move(id));
    co_await std::move(logging);
  }

 private:
  Platform::Logger logger_{"AreaFirestoreClient"};
};

class GatedTagsClient final : public TagsFirestoreClient {
 public:
  Platform::Async<void> uploadTag(ZelCore::UserTag /*tag*/) const override {
    auto refusing = refuseWhenSyncing();
    co_await std::move(refusing);
  }
  Platform::Async<void> deleteTag(std::string /*id*/) const override {
    auto refusing = refuseWhenSyncing();
    co_await std::move(refusing);
  }
};

class GatedAIChatClient final : public AIChatFirestoreClient {
 public:
  Platform::Async<void> saveThread(AIChatThread /*thread*/) const override {
    auto refusing = refuseWhenSyncing();
    co_await std::move(refusing);
  }
};

class GatedAIMemoryClient final : public AIMemoryFirestoreClient {
 public:
  Platform::Async<void> saveMemory(std::string /*memory*/) const override {
    auto refusing = refuseWhenSyncing();
    co_await std::move(refusing);
  }
};

}  // namespace

// Each call of a live() makes a new object. The clients hold at most a logger, so two instances
// behave alike and callers need not share one.
std::shared_ptr<AIChatFirestoreClient> AIChatFirestoreClient::live() { return std::make_shared<GatedAIChatClient>(); }
std::shared_ptr<AIMemoryFirestoreClient> AIMemoryFirestoreClient::live() {
  return std::make_shared<GatedAIMemoryClient>();
}
std::shared_ptr<StreakFirestoreClient> StreakFirestoreClient::live() { return std::make_shared<GatedStreakClient>(); }
std::shared_ptr<ProjectFirestoreClient> ProjectFirestoreClient::live() { return std::make_shared<GatedProjectClient>(); }
std::shared_ptr<ProjectSectionFirestoreClient> ProjectSectionFirestoreClient::live() {
  return std::make_shared<GatedSectionClient>();
}
std::shared_ptr<AreaFirestoreClient> AreaFirestoreClient::live() { return std::make_shared<GatedAreaClient>(); }
std::shared_ptr<TagsFirestoreClient> TagsFirestoreClient::live() { return std::make_shared<GatedTagsClient>(); }

// GatedStreakClient does not replace this body, so it inherits it. The day is ignored because the
// outcome depends on the gate alone: no effect while closed, a throw once open.
Platform::Async<void> StreakFirestoreClient::deleteDailyProgresses(Platform::Date /*dayStart*/) const {
  auto refusing = refuseWhenSyncing();
  co_await std::move(refusing);
}

}  // namespace Vorna
