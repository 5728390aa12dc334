/*
 * Checks how the client facade attaches, detaches and syncs, using doubles in place of its ten
 * clients. The doubles share one Listeners object, which notes each start by name and counts the
 * registrations still attached, so a test can read both the order and the clean-up from it. Cloud
 * sync listeners and account listeners form two groups that start separately and are detached
 * together. The listener store's ticket is also tested by itself, and the last tests cover a sync
 * with nobody signed in and one whose first step fails.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreError.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreListenerStore.hpp"
#include "app/Tests/Data/Firebase/CloudClientTestSupport.hpp"

namespace Vorna::CloudTesting {
namespace {

using Platform::Cloud::Registration;

// What the listener starts did: who started, which registrations are still attached.
struct Listeners {
  // Guards the list of names only, because the overlapping test starts listeners from several
  // threads; the counter is atomic by itself.
  std::mutex mutex;
  std::vector<std::string> started;
  // Goes up when a start hands out a registration and down when that registration is removed, so
  // zero means nothing is left attached.
  std::atomic<int> attached{0};
  std::string failing;  // the start that throws
  // While false, a start yields no registration, except for "user" and "usage", which attach
  // regardless.
  bool gateOpen = true;

  // The name is noted before the failure and gate checks, so a refused or empty start still shows
  // in the list. With failing set to "chat", the list ends in "chat" although that start attached
  // nothing.
  Platform::Async<std::optional<Registration>> start(std::string name) {
    {
      const std::lock_guard lock(mutex);
      started.push_back(name);
    }
    if (name == failing) throw std::runtime_error("listen refused");
    if (!gateOpen && name != "user" && name != "usage") co_return std::nullopt;
    ++attached;
    // The removal callback holds a plain pointer to this object, so the object must outlive its
    // registrations. The tests create it before the facade, which is therefore destroyed first.
    co_return Registration([this] { --attached; });
  }
  // Hands over the names and leaves the list empty, so each check sees only the starts since the
  // previous take.
  std::vector<std::string> take() {
    const std::lock_guard lock(mutex);
    return std::exchange(started, {});
  }
};

// Gives a double its shared Listeners pointer and a startListening that reports under the given
// name. The pointer must be set before the first start, which make does.
#define VORNA_LISTENING(name) \
  std::shared_ptr<Listeners> listeners; \
  Platform::Async<std::optional<Registration>> startListening() const override { return listeners->start(name); }

struct AreaDouble final : AreaFirestoreClient {
  VORNA_LISTENING("areas")
  Platform::Async<void> uploadArea(ZelCore::Area) const override { co_return; }
  Platform::Async<void> deleteArea(std::string) const override { co_return; }
};
struct ProjectDouble final : ProjectFirestoreClient {
  VORNA_LISTENING("projects")
  Platform::Async<std::optional<ZelCore::Project>> fetchProject(std::string) const override { co_return std::nullopt; }
  Platform::Async<void> uploadProject(ZelCore::Project) const override { co_return; }
  Platform::Async<void> deleteProject(std::string) const override { co_return; }
  // Has no co_ keyword, so it is a plain function and throws at the call itself, before there is
  // anything to await. This is the step that ends the full sync in the last test.
  Platform::Async<void> syncProjects() const override { throw FirestoreError(FirestoreError::Code::noRecoveryCode); }
};
struct SectionDouble final : ProjectSectionFirestoreClient {
  VORNA_LISTENING("sections")
  Platform::Async<void> uploadSection(ZelCore::ProjectSection) const override { co_return; }
  Platform::Async<void> deleteSection(std::string) const override { co_return; }
  // Would leave "sectionsPulled" in the list if it ran, so an empty list shows that the sync
  // stopped before it.
  Platform::Async<void> syncSections() const override {
    listeners->take();
    co_await listeners->start("sectionsPulled");  // never reached in the test below
  }
};
struct ChatDouble final : AIChatFirestoreClient {
  VORNA_LISTENING("chat")
  Platform::Async<void> saveThread(AIChatThread) const override { co_return; }
};
struct MemoryDouble final : AIMemoryFirestoreClient {
  VORNA_LISTENING("memories")
  Platform::Async<void> saveMemory(std::string) const override { co_return; }
};
// Has two listeners, streaks and days, so it can't use the macro. It is why ten clients give
// eleven starts.
struct StreakDouble final : StreakFirestoreClient {
  std::shared_ptr<Listeners> listeners;
  Platform::Async<std::optional<Registration>> startStreakListening() const override { return listeners->start("streaks"); }
  Platform::Async<std::optional<Registration>> startDailyProgressListening() const override {
    return listeners->start("days");
  }
  Platform::Async<void> uploadStreak(Streak) const override { co_return; }
  Platform::Async<void> uploadDailyProgress(DailyProgress) const override { co_return; }
};
struct TagsDouble final : TagsFirestoreClient {
  VORNA_LISTENING("tags")
  Platform::Async<void> uploadTag(ZelCore::UserTag) const override { co_return; }
  Platform::Async<void> deleteTag(std::string) const override { co_return; }
};
struct TaskDouble final : TaskFirestoreClient {
  VORNA_LISTENING("tasks")
  Platform::Async<void> uploadTask(ZelCore::TaskDo) const override { co_return; }
  Platform::Async<std::optional<ZelCore::TaskDo>> fetchTask(std::string) const override { co_return std::nullopt; }
  Platform::Async<void> deleteTask(std::string) const override { co_return; }
};
struct UserDouble final : UserInfoFirestoreClient {
  VORNA_LISTENING("user")
  Platform::Async<void> uploadUserInfo(UserInfo) const override { co_return; }
};
struct UsageDouble final : UsageFirestoreClient {
  VORNA_LISTENING("usage")
  Platform::Async<PremiumUsage> syncUsage() const override { co_return PremiumUsage{}; }
  Platform::Async<void> resetUsage() const override { co_return; }
};

#undef VORNA_LISTENING

// Every double made for one facade gets the same Listeners object, which is what puts all starts
// into a single ordered list.
template <class T>
std::shared_ptr<T> make(const std::shared_ptr<Listeners>& listeners) {
  auto client = std::make_shared<T>();
  client->listeners = listeners;
  return client;
}

FirestoreClient facadeOver(const std::shared_ptr<Listeners>& l) {
  return FirestoreClient{
      .taskClient = make<TaskDouble>(l),
      .streakClient = make<StreakDouble>(l),
      .userClient = make<UserDouble>(l),
      .projectClient = make<ProjectDouble>(l),
      .projectSectionClient = make<SectionDouble>(l),
      .areaClient = make<AreaDouble>(l),
      .tagsClient = make<TagsDouble>(l),
      .aiChatClient = make<ChatDouble>(l),
      .aiMemoryClient = make<MemoryDouble>(l),
      .usageClient = make<UsageDouble>(l),
  };
}

// The nine cloud sync starts in the order the facade must make them. "user" and "usage" are
// missing because they belong to the account group.
const std::vector<std::string> cloudSyncOrder{"areas", "projects", "sections", "chat", "memories",
                                              "streaks", "days", "tags", "tasks"};

TEST(FirestoreClientListeners, AttachInOrderOnceAndAgainAfterAnEmptyOrFailedAttempt) {
  auto listeners = std::make_shared<Listeners>();
  const auto facade = facadeOver(listeners);

  // With the gate closed, all nine starts are still called but none gives a registration. The
  // store must not take that for attached, or the later calls would start nothing.
  listeners->gateOpen = false;
  Platform::Testing::run(facade.startCloudSyncListeners());
  EXPECT_EQ(listeners->take(), cloudSyncOrder);
  EXPECT_EQ(facade.cloudSyncListenerStore->registrationCount(), 0u);  // nothing gathered: tried again next time

  // The fourth start fails: the three attached before it are removed, and the next call starts
  // from the first.
  listeners->gateOpen = true;
  listeners->failing = "chat";
  EXPECT_THROW(Platform::Testing::run(facade.startCloudSyncListeners()), std::runtime_error);
  EXPECT_EQ(listeners->take(), (std::vector<std::string>{"areas", "projects", "sections", "chat"}));
  // Areas, projects and sections had brought the counter to 3 before "chat" threw; zero shows that
  // all three were removed again.
  EXPECT_EQ(listeners->attached, 0);
  EXPECT_FALSE(facade.cloudSyncListenerStore->isAttaching());

  listeners->failing.clear();
  Platform::Testing::run(facade.startCloudSyncListeners());
  EXPECT_EQ(listeners->take(), cloudSyncOrder);
  EXPECT_EQ(facade.cloudSyncListenerStore->registrationCount(), 9u);
  Platform::Testing::run(facade.startCloudSyncListeners());  // attached: nothing starts again
  EXPECT_TRUE(listeners->take().empty());

  Platform::Testing::run(facade.startAccountListeners());
  EXPECT_EQ(listeners->take(), (std::vector<std::string>{"user", "usage"}));
  // Nine cloud sync registrations and two account registrations are attached at once.
  EXPECT_EQ(listeners->attached, 11);

  // Sign-out: both groups go, and the next user attaches afresh.
  facade.detachListeners();
  EXPECT_EQ(listeners->attached, 0);
  Platform::Testing::run(facade.startAccountListeners());
  EXPECT_EQ(listeners->take(), (std::vector<std::string>{"user", "usage"}));
}

// Four threads ask for the same attach. One full list in the right order shows that a single
// caller did the work, since a second attach would add names to it.
TEST(FirestoreClientListeners, OverlappingAttachesAttachOnce) {
  auto listeners = std::make_shared<Listeners>();
  const auto facade = facadeOver(listeners);
  std::vector<std::thread> callers;
  for (int i = 0; i < 4; ++i) callers.emplace_back([&] { Platform::Testing::run(facade.startCloudSyncListeners()); });
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(listeners->take(), cloudSyncOrder);
  EXPECT_EQ(facade.cloudSyncListenerStore->registrationCount(), 9u);
}

// Follows an attach that is overtaken by a detach. The second beginAttaching gets no ticket while
// the first is open. After detachAll the first ticket is out of date, so finishing with it must
// remove the late registration, counted once, and keep none.
TEST(FirestoreListenerStoreTest, AnAttachOverlappingADetachEndsWhatItGathered) {
  FirestoreListenerStore store;
  const auto ticket = store.beginAttaching();
  ASSERT_TRUE(ticket);
  EXPECT_FALSE(store.beginAttaching());
  store.detachAll();
  int removed = 0;
  std::vector<Registration> late;
  late.emplace_back([&removed] { ++removed; });
  store.finishAttaching(*ticket, std::move(late));
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(store.registrationCount(), 0u);
}

// Reports a fixed user, so the sync gets past its sign-in check and reaches the steps.
struct SignedInAuth final : FirebaseAuthClient {
  Platform::Async<std::optional<std::string>> currentUserID() const override { co_return std::string("u1"); }
};

// With nobody signed in no step runs and nothing is logged at error level.
TEST(FirestoreClientSync, NobodySignedInRunsNoStep) {
  auto listeners = std::make_shared<Listeners>();
  const auto facade = facadeOver(listeners);
  Platform::LogRecorder logs;
  Platform::Testing::run(facade.syncFromFirestore());
  Platform::Testing::run(facade.syncTaskGraph());
  EXPECT_TRUE(listeners->take().empty());
  for (const auto& entry : logs.entries()) EXPECT_LT(entry.level, Platform::LogLevel::error) << entry.message;
}

// The first failing step ends the full sync with one log line; the later steps do not run.
TEST(FirestoreClientSync, FirstFailingStepEndsTheRun) {
  auto listeners = std::make_shared<Listeners>();
  const auto facade = facadeOver(listeners);
  // Only the auth client is replaced. The scope must stay alive through both syncs below, as it is
  // what makes the facade find the signed-in user.
  auto values = Platform::DependencyValues::processDefault();
  values.set<FirebaseAuthClientKey>(std::make_shared<SignedInAuth>());
  const Platform::DependencyScope scope(values);
  Platform::LogRecorder logs;
  Platform::Testing::run(facade.syncFromFirestore());
  EXPECT_TRUE(logged(logs, "Error syncing from Firestore:"));
  EXPECT_TRUE(listeners->take().empty());  // the section pull after the failing project pull never ran
  // The task graph sync is a separate entry point and reports its failure under its own message.
  Platform::Testing::run(facade.syncTaskGraph());
  EXPECT_TRUE(logged(logs, "Error syncing task graph from Firestore:"));
}

}  // namespace
}  // namespace Vorna::CloudTesting
