// The document database client against its in-process fake: a first sync of 10,000 task-shaped
// documents, and saves while the service is unreachable, then their upload once it answers. Then
// the task client's first sync: 10,000 sealed task documents through its listener into an empty
// local store and "allTasks", against decoding the same 10,000 listen messages alone, with the
// time of each stage on the way; and the sync engine's foreground task-graph refresh over a
// workspace the cloud holds unchanged, against decoding and decrypting its documents. Each timed goal
// is a ratio against the plain work underneath, timed in alternating rounds. Then what the cloud
// is asked by a start-up pull of that workspace and by each task edit, and the time a sign-in's
// escrow key takes; and a pull with one task the cloud lacks on an account with 10,000 deletions,
// against one with none.

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/use_future.hpp>

#include <leveldb/db.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/CloudPlatform.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/AreaFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/DeletionDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectSectionFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/RecoveryEscrow.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/RecordDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TagDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TagsFirestoreClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TaskDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TaskFirestoreClient.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/SwiftDataKey.hpp"
#include "app/Sources/Data/SwiftData/RemoteTaskChange.hpp"
#include "app/Sources/Data/SwiftData/SDArea.hpp"
#include "app/Sources/Data/SwiftData/SDProject.hpp"
#include "app/Sources/Data/SwiftData/SDProjectSection.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "app/Sources/Data/SwiftData/SDTaskDo.hpp"
#include "app/Sources/Data/SwiftData/SDUserTag.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Data/Sync/LiveSyncManager.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/PairedRatio.hpp"
#include "google/firestore/v1/firestore.grpc.pb.h"
#include "platform/Base/Json.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/Cloud/ProtoCodec.hpp"
#include "platform/CloudTestServer/CloudTestDatabase.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Keychain/InMemoryKeychain.hpp"
#include "platform/Keychain/KeychainKey.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

#include <grpcpp/grpcpp.h>

namespace {

using namespace Platform::Cloud;
using namespace std::chrono_literals;

// Every fake, client and hand-built message below uses this one name. It is part of each full
// document name, so the bytes made here by path.name(project) carry the same names as the
// documents the clients exchange with the fake.
constexpr const char* project = "bench-cloud";
// The number of documents stored and the number the waits look for: a wait ends only when this
// many have arrived, so both have to come from the same constant.
constexpr int syncCount = 10'000;
// Must not exceed syncCount, because the plain leveldb writes reuse encoded[n] for each save, and
// must be a multiple of 200, because the bare Commits below go out in full batches: 1,000 makes
// five.
constexpr int saveCount = 1'000;

// Drives the coroutine on the calling thread with an event loop of its own. run() returns once the
// coroutine has ended, so get() has nothing left to wait for; it hands over the result or rethrows
// what the coroutine threw.
template <class T>
T await(Platform::Async<T> task) {
  asio::io_context io;
  auto future = asio::co_spawn(io, std::move(task), asio::use_future);
  io.run();
  return future.get();
}

// About 1 KiB in 30 fields, as a task of the planner holds.
Map taskShaped(int n) {
  // Three fields here, then 27 from the loop, i from 0 to 26: nine notes, nine counts and nine
  // timestamps. The loop stops on the size of the map, so each pass must add a new key; the i in
  // the name sees to that.
  Map fields{{"userID", "u1"}, {"id", "task-" + std::to_string(n)}, {"title", "Write the quarterly summary " + std::to_string(n)}};
  for (int i = 0; fields.size() < 30; ++i) {
    // Sixty times one letter, which changes with the field: i = 0 gives 'a', i = 3 gives 'd', i =
    // 24 gives 'y'. The nine notes make up 540 bytes of the document.
    if (i % 3 == 0) fields["note" + std::to_string(i)] = std::string(60, static_cast<char>('a' + i % 26));
    if (i % 3 == 1) fields["count" + std::to_string(i)] = std::int64_t{n * i};
    if (i % 3 == 2) fields["at" + std::to_string(i)] = Timestamp{1'766'000'000 + n, 0};
  }
  return fields;
}

// The filter matches the userID that taskShaped writes. Documents of another user in the same
// fake, such as those of taskListenerSync, stay outside the result.
Query tasks() {
  Query query{.collection = "tasks"};
  query.where("userID", Query::Operator::equal, "u1");
  return query;
}

// The token has to be one the fake was told to accept for this user, which each function using
// this account does with acceptToken before it signs in. The callback's flag is ignored: the
// answer is the same string each time.
DatabaseUser user() {
  return {"u1", [](bool) { return std::string("token-u1"); }};
}

constexpr const char* taskUser = "u2";
// Seals the fields in plannerTask and opens them again in the codec stage and in the refresh's
// reference. A different code on either side would leave the sealed fields unreadable.
constexpr const char* taskCode = "Q7xk2PzR9mVw4TnB8cLd3HfY6gJs1aEu";

// The signed-in account with its recovery code on this computer.
class BenchAuth final : public Vorna::FirebaseAuthClient {
 public:
  // Both answers are ready at once, so the account lookup adds next to nothing to the timed sync.
  // The user has to be the one the listened documents belong to.
  Platform::Async<std::optional<std::string>> currentUserID() const override { co_return std::string(taskUser); }
  Platform::Async<std::optional<std::string>> recoveryCode() const override { co_return std::string(taskCode); }
};

// A planner task as another device uploads it: title and notes sealed, a tag, dates.
ZelCore::TaskDo plannerTask(int n) {
  // Fully determined by n, so repeated runs work on the same tasks. For n = 8 the index is 8,192,
  // the tag is tag-1 and the deadline lies 480 seconds after that of task 0.
  ZelCore::TaskDo::Fields fields;
  fields.id = "remote-task-" + std::to_string(n);
  fields.title = "Write the quarterly summary " + std::to_string(n);
  fields.notes = "Numbers from the spreadsheet, then the two charts for the review.";
  fields.projectID = "inbox";
  fields.index = n * 1024;
  fields.tags = {"tag-" + std::to_string(n % 7)};
  fields.creationDate = Platform::Date(780'000'000 + n);
  fields.updatedAt = Platform::Date(790'000'000 + n);
  fields.deadline = Platform::Date(800'000'000 + n * 60);
  ZelCore::TaskDo task(std::move(fields));
  // Comes after the fields have been moved into the task, since it seals what the task holds at
  // that moment. Every later reader has to call decryptFields with the same code.
  task.encryptFields(taskCode);
  task.userID = taskUser;
  return task;
}

std::size_t sharedTaskCount() {
  // Counts under the lock because the sync publishes into the same array while this thread polls
  // it.
  return Platform::Shared{Vorna::SharedKeys::allTasks}.withLock(
      [](const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks) { return tasks.size(); });
}

// Polls from the calling thread while other threads do the work, so a timing that ends here can be
// long by about one sleep. There is no time limit: the condition has to become true through work
// already started.
void waitFor(const std::function<bool()>& done) {
  while (!done()) std::this_thread::sleep_for(200us);
}

// The task client's first sync through its listener, stage by stage.
void taskListenerSync(Platform::CloudTest::CloudTestDatabase& fake, const std::filesystem::path& root,
                      const std::shared_ptr<Platform::TestClock>& clock) {
  fake.acceptToken("token-u2", taskUser);
  // The same 10,000 tasks are kept in three forms: in the fake for the real sync, as serialized
  // listen messages for the reference, and as decoded maps for the codec stage. Each measurement
  // then starts from exactly the input its stage would get.
  std::vector<std::string> messages;
  std::vector<Map> documents;
  for (int n = 0; n < syncCount; ++n) {
    const auto task = plannerTask(n);
    const DocPath path("tasks", task.id);
    auto fields = Vorna::TaskDocument::encode(task);
    fake.putDocument(path, fields);
    google::firestore::v1::ListenResponse response;
    auto& change = *response.mutable_document_change();
    change.add_target_ids(1);
    change.mutable_document()->set_name(path.name(project));
    ProtoCodec::encodeFields(fields, *change.mutable_document()->mutable_fields());
    messages.push_back(response.SerializeAsString());
    // Moved last, as the fake and the message above still read the fields.
    documents.push_back(std::move(fields));
  }
  const DatabaseUser account{taskUser, [](bool) { return std::string("token-u2"); }};
  auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::live);
  values.set<Vorna::FirebaseAuthClientKey>(std::make_shared<BenchAuth>());
  values.set<Vorna::NotificationManagerProvider>(Vorna::NotificationManagerProvider::testValue());
  // Kept so that the end of the function can put it back; each fresh device replaces the process
  // default.
  const auto previous = Platform::DependencyValues::processDefault();
  int round = 0;

  // A fresh device: its own database folder, an empty store and "allTasks".
  struct Device {
    // Held by the round so that it can terminate the client after the clock has stopped, before
    // the next device is opened.
    std::shared_ptr<Database> database;
    Platform::DependencyValues values;
  };
  const auto freshDevice = [&] {
    // The counter gives each device a folder of its own, tasks-1, tasks-2 and so on. With a reused
    // folder, a later round could find the documents of an earlier one on disk and would no longer
    // be a first sync.
    auto database = std::make_shared<Database>(
        DatabaseSettings{fake.url(), project, root / ("tasks-" + std::to_string(++round))}, clock);
    database->signIn(account);
    auto device = values;
    device.set<Vorna::SwiftDataKey>(std::make_shared<Vorna::ModelActorDatabase>(
        Platform::ModelContainer(Vorna::SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory())));
    device.set<Vorna::CloudPlatformKey>(
        std::make_shared<const Vorna::CloudPlatform>(Vorna::CloudPlatform{nullptr, nullptr, database, nullptr}));
    // The device becomes the process default before anything is timed, so that dependencies looked
    // up during the round lead to its own store and database.
    Platform::DependencyValues::setProcessDefault(device);
    // Emptied for each device because the waits count this array: left full by the round before,
    // it would satisfy the wait for 10,000 tasks before anything had arrived.
    Platform::Shared{Vorna::SharedKeys::allTasks}.set({});
    Platform::Shared{Vorna::SharedKeys::cloudSync}.set(true);
    return Device{std::move(database), std::move(device)};
  };
  const auto client = Vorna::TaskFirestoreClient::live();

  // Three rounds of the full path against parsing and decoding the same messages. Preparing a
  // device and terminating it lie outside the clock; the listener's start, the arrival of all
  // tasks and their publication lie inside.
  const auto sync = VornaBench::timeInPairs(
      3,
      [&] {
        const auto device = freshDevice();
        const double ms = VornaBench::timedMs([&] {
          // Declared outside the coroutine because that one ends as soon as listening has started,
          // while the registration has to be held until the last task has arrived.
          std::optional<Registration> registration;
          // The lambda's captures are references used inside a coroutine. That works because the
          // lambda object lives to the end of this full expression, and await returns only when
          // the coroutine has finished.
          await([&]() -> Platform::Async<void> { registration = co_await client->startListening(); }());
          waitFor([] { return sharedTaskCount() >= syncCount; });
        });
        device.database->terminate();
        return ms;
      },
      [&] {
        return VornaBench::timedMs([&] {
          std::size_t fields = 0;
          for (const auto& bytes : messages) {
            google::firestore::v1::ListenResponse response;
            response.ParseFromString(bytes);
            // The field counts are added up and handed to DoNotOptimize, so the compiler cannot
            // drop the decoding as unused work.
            fields += ProtoCodec::decodeFields(response.document_change().document().fields()).size();
          }
          benchmark::DoNotOptimize(fields);
        });
      });
  sync.print("task listener first sync of 10,000");

  // The stages one at a time: the layer up to the snapshot, the codec with the opening of the
  // sealed fields, then the store and the publication.
  {
    const auto device = freshDevice();
    // Atomic because the listener's callback may set it on another thread while this one polls. It
    // is declared outside the timed part, so it outlives the registration whose callback writes to
    // it.
    std::atomic<std::size_t> seen = 0;
    const double layer = VornaBench::timedMs([&] {
      Query query{.collection = "tasks"};
      query.where("userID", Query::Operator::equal, taskUser);
      auto registration = device.database->listen(query, [&](const QuerySnapshot* snapshot, const CloudError*) {
        // A snapshot carries the whole current result, so its size replaces the count and is not
        // added to it. The pointer is null when the listener reports an error instead.
        if (snapshot) seen = snapshot->documents.size();
      });
      waitFor([&] { return seen.load() >= syncCount; });
    });
    device.database->terminate();
    std::vector<Vorna::RemoteTaskChange> changes;
    // The space is taken before the clock starts, so that growing the vector is not charged to the
    // codec.
    changes.reserve(documents.size());
    const double codec = VornaBench::timedMs([&] {
      for (const auto& fields : documents) {
        auto task = Vorna::TaskDocument::decode(fields);
        task.decryptFields(taskCode);
        changes.push_back({Vorna::RemoteTaskChange::Kind::apply, std::move(task)});
      }
    });
    // The layer stage used a device too; another one gives the store stage an empty store and an
    // empty "allTasks" again. It is opened outside the clock.
    const auto fresh = freshDevice();
    const double store = VornaBench::timedMs([&] {
      // Looked up only now, with the fresh device as the process default. The changes are moved
      // in, so the codec stage's result can be used just this once.
      await(Platform::Dependency<Vorna::DataManagerKey>{}().taskDB->applyRemoteTasks(std::move(changes)));
    });
    fresh.database->terminate();
    std::printf("stages: layer to snapshot %.1f ms, codec and decryption %.1f ms, store and publication %.1f ms\n",
                layer, codec, store);
    std::fflush(stdout);
  }
  Platform::DependencyValues::setProcessDefault(previous);
  // The reference leaves out the listener, the decryption, the store and the publication, so a
  // large ratio is expected here: the goal allows 40 times the plain decoding.
  VornaBench::reportGoal("cloud-task-listener-10k-vs-listen-decode", sync.medianRatio(), "x", 40);
}

// -- the foreground task-graph refresh --------------------------------------------------------------

constexpr int graphTasks = 10'000;
// A multiple of graphProjects on purpose of the references: task n sits in section n % 200 and
// project n % 50, and section s in project s % 50. Task 137 gets section-137 and project-37, which
// is also that section's project. Sizes that do not divide would put tasks in sections of other
// projects.
constexpr int graphSections = 200;
constexpr int graphProjects = 50;
constexpr int graphAreas = 10;
constexpr int graphTags = 30;

// The user of the token the fake takes, signed in with the code on this computer.
class SignedIn final : public Vorna::FirebaseAuthClient {
 public:
  // Has to be the user that user() signs the database in with and that the fake knows by its
  // token. The recovery code is not overridden here; the refresh puts it into the shared
  // authState.
  Platform::Async<std::optional<std::string>> currentUserID() const override { co_return std::string("u1"); }
};

// Runs `op` on the program's pools (the engine hops between them and the database's threads) and
// waits for it.
template <class T>
T block(Platform::Async<T> op) {
  // Unlike await, the work does not run on the calling thread, which only looks every 20
  // microseconds whether it is done. That short interval keeps the waiting small within the timed
  // refreshes.
  auto task = Platform::spawn(std::move(op));
  while (!task.isFinished()) std::this_thread::sleep_for(20us);
  // The task has finished by now, so this merely collects its value, or rethrows its error on the
  // calling thread.
  return await(task.value());
}

// One source for both sides: the records are uploaded to the cloud and inserted into the store
// from here, and their ids later find the uploaded documents again.
struct TaskGraph {
  std::vector<ZelCore::Area> areas;
  std::vector<ZelCore::Project> projects;
  std::vector<ZelCore::ProjectSection> sections;
  std::vector<ZelCore::UserTag> tags;
  std::vector<ZelCore::TaskDo> tasks;
};

// The references between the records come from remainders, so each one names a record that exists:
// areas, projects, sections and tags are all numbered from 0 to their count less one.
TaskGraph makeGraph() {
  TaskGraph graph;
  for (int a = 0; a < graphAreas; ++a) {
    graph.areas.emplace_back("0000FF", "", "tray", "area-" + std::to_string(a), a + 1, true, false, "Area " + std::to_string(a));
  }
  for (int p = 0; p < graphProjects; ++p) {
    graph.projects.emplace_back("area-" + std::to_string(p % graphAreas), false, "FF0000", std::nullopt, "", "folder",
                                "project-" + std::to_string(p), p, false, false, "notes of the project", Platform::IdentifiedArray<ZelCore::TaskDo>{},
                                "Project " + std::to_string(p));
  }
  for (int s = 0; s < graphSections; ++s) {
    graph.sections.emplace_back("00FF00", false, "section-" + std::to_string(s), s, false,
                                "project-" + std::to_string(s % graphProjects), "Section " + std::to_string(s));
  }
  for (int t = 0; t < graphTags; ++t) {
    graph.tags.emplace_back("tag-" + std::to_string(t), "tag " + std::to_string(t), "FF00FF", Platform::Date(800'000'000 + t));
  }
  for (int n = 0; n < graphTasks; ++n) {
    ZelCore::TaskDo::Fields fields;
    fields.id = "task-" + std::to_string(n);
    fields.projectID = "project-" + std::to_string(n % graphProjects);
    fields.sectionID = "section-" + std::to_string(n % graphSections);
    fields.index = n;
    fields.title = "Write the quarterly summary " + std::to_string(n);
    fields.notes = "Gather the figures from the team first";
    fields.tags = {"tag-" + std::to_string(n % graphTags)};
    fields.creationDate = Platform::Date(700'000'000 + n);
    // One hundred thousand seconds after the creation for every task, so no task is older in its
    // update than in its creation.
    fields.updatedAt = Platform::Date(700'100'000 + n);
    graph.tasks.emplace_back(std::move(fields));
  }
  return graph;
}

// The wire form of one document, name included, so that the reference pays for the same bytes the
// service would send. parsed is its counterpart and gives back the fields alone.
std::string serialized(const DocPath& path, const Map& fields) {
  google::firestore::v1::Document document;
  document.set_name(path.name(project));
  ProtoCodec::encodeFields(fields, *document.mutable_fields());
  return document.SerializeAsString();
}

Map parsed(const std::string& bytes) {
  google::firestore::v1::Document document;
  document.ParseFromString(bytes);
  return ProtoCodec::decodeFields(document.fields());
}

// A fake of its own: the one above holds other task-shaped documents of the same user.
void benchTaskGraphRefresh(const VornaBench::TemporaryHome& home, const std::shared_ptr<Platform::TestClock>& clock) {
  // Declared before the database client that connects to it, so that at the end of the function
  // the local references to the client go first.
  Platform::CloudTest::CloudTestDatabase fake(project);
  fake.acceptToken("token-u1", "u1");
  // On disk, unlike the in-memory stores of the listener benchmark, so the refresh is measured
  // with a store file underneath.
  const auto store = std::make_shared<Vorna::ModelActorDatabase>(Platform::ModelContainer(
      Vorna::SDSchemaV1::schema(), Platform::ModelConfiguration::onDisk(home.path() / "graph.store")));
  const auto database = std::make_shared<Database>(DatabaseSettings{fake.url(), project, home.path() / "graph"}, clock);
  database->signIn(user());
  auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::live);
  values.set<Vorna::SwiftDataKey>(store);
  values.set<Vorna::NotificationManagerProvider>(Vorna::NotificationManagerProvider::testValue());
  values.set<Platform::KeychainKey>(std::make_shared<Platform::InMemoryKeychain>());
  values.set<Vorna::FirebaseAuthClientKey>(std::make_shared<SignedIn>());
  values.set<Vorna::CloudPlatformKey>(std::make_shared<const Vorna::CloudPlatform>(Vorna::CloudPlatform{nullptr, nullptr, database, nullptr}));
  values.set<Vorna::FirestoreClientKey>(std::make_shared<const Vorna::FirestoreClient>(Vorna::FirestoreClient::live()));
  // The clock the database was given as well. Nothing here advances it, so waits that depend on it
  // do not run out by themselves during the measurements.
  values.set<Platform::ContinuousClockKey>(clock);
  const auto previous = Platform::DependencyValues::processDefault();
  Platform::DependencyValues::setProcessDefault(values);
  {
    // The braces around these lines matter: this variable hides the function user() of the same
    // name, and only up to the closing brace.
    auto user = Vorna::UserInfo::blank();
    user.id = user.userID = "u1";
    // Carries the recovery code into the shared state before the first upload. The reference opens
    // the uploaded fields with the same taskCode.
    Vorna::AuthState signedIn(Vorna::AuthenticationState::authenticated, "Ada", "ada@example.com", "", std::string(taskCode), user);
    Platform::Shared{Vorna::SharedKeys::authState}.set(signedIn);
    Platform::Shared{Vorna::SharedKeys::cloudSync}.set(true);
  }

  // The cloud holds the workspace as the clients upload it; the store holds the same records.
  const auto graph = makeGraph();
  // Taken from the dependencies after the process default was set, so it is the client built for
  // this function's fake and account.
  const auto facade = Platform::Dependency<Vorna::FirestoreClientKey>{}();
  for (const auto& area : graph.areas) block(facade->areaClient->uploadArea(area));
  for (const auto& item : graph.projects) block(facade->projectClient->uploadProject(item));
  for (const auto& section : graph.sections) block(facade->projectSectionClient->uploadSection(section));
  for (const auto& tag : graph.tags) block(facade->tagsClient->uploadTag(tag));
  for (const auto& task : graph.tasks) block(facade->taskClient->uploadTask(task));
  // The uploads, 10,290 of them, may still be queued when their calls return. The fake has to hold
  // them all before collect reads them, as it dereferences each document without asking whether it
  // is there.
  block(database->waitForPendingWrites(600s));
  // All records go in with one save at the end. The graph is captured by reference, which holds
  // because block does not return before the closure has run.
  block(store->run([&graph](Platform::ModelContext& context) {
    const auto insert = [&context](auto record) { context.insert(record); };
    for (const auto& area : graph.areas) insert(Vorna::SDArea::initFromArea(area));
    for (const auto& item : graph.projects) insert(Vorna::SDProject::initFromProject(item));
    for (const auto& section : graph.sections) insert(Vorna::SDProjectSection::initFromSection(section));
    for (const auto& tag : graph.tags) insert(Vorna::SDUserTag::initFromUserTag(tag));
    for (const auto& task : graph.tasks) insert(Vorna::SDTaskDo::initFromTaskDo(task));
    context.save();
  }));

  // The reference reads the same documents, as the service sends them.
  std::vector<std::string> areaBytes, projectBytes, sectionBytes, tagBytes, taskBytes;
  const auto collect = [&fake](const char* collection, const std::string& id, std::vector<std::string>& into) {
    const DocPath path(collection, id);
    into.push_back(serialized(path, *fake.document(path)));
  };
  for (const auto& area : graph.areas) collect("areas", area.id, areaBytes);
  for (const auto& item : graph.projects) collect("projects", item.id, projectBytes);
  for (const auto& section : graph.sections) collect("projectSections", section.id, sectionBytes);
  for (const auto& tag : graph.tags) collect("tags", tag.id, tagBytes);
  for (const auto& task : graph.tasks) collect("tasks", task.id, taskBytes);

  // A manager of its own per round, so its throttle lets each refresh through; the first attaches
  // the listeners, as the launch did long before an activation.
  block(std::make_shared<Vorna::LiveSyncManager>()->refreshForegroundTaskGraph());
  const auto refresh = VornaBench::timeInPairs(
      7,
      [&] {
        // Created before the clock starts, so only the refresh itself is timed.
        const auto manager = std::make_shared<Vorna::LiveSyncManager>();
        return VornaBench::timedMs([&] { block(manager->refreshForegroundTaskGraph()); });
      },
      [&] {
        return VornaBench::timedMs([&] {
          // Each kind of record takes the same three steps: parse the bytes, decode the record,
          // open its sealed fields. Adding up the lengths of the opened titles and names makes the
          // results count as used, so none of the steps can be optimized away.
          std::size_t opened = 0;
          for (const auto& bytes : areaBytes) {
            auto area = ZelCore::Area::decode(Vorna::RecordDocument::record(parsed(bytes), {}));
            area.decryptFields(taskCode);
            opened += area.title.size();
          }
          for (const auto& bytes : projectBytes) {
            auto item = ZelCore::Project::decode(Vorna::RecordDocument::record(parsed(bytes), {"completionDate"}));
            item.decryptFields(taskCode);
            opened += item.title.size();
          }
          for (const auto& bytes : sectionBytes) {
            auto section = ZelCore::ProjectSection::decode(Vorna::RecordDocument::record(parsed(bytes), {}));
            section.decryptFields(taskCode);
            opened += section.title.size();
          }
          for (const auto& bytes : tagBytes) {
            auto tag = Vorna::TagDocument::decode(parsed(bytes));
            tag.decryptFields(taskCode);
            opened += tag.name.size();
          }
          for (const auto& bytes : taskBytes) {
            // The bulk of the reference: 10,000 of its 10,290 documents are tasks.
            auto task = Vorna::TaskDocument::decode(parsed(bytes));
            task.decryptFields(taskCode);
            opened += task.title.size();
          }
          benchmark::DoNotOptimize(opened);
        });
      });
  refresh.print("foreground task-graph refresh");

  std::vector<double> reloads;
  // One manager serves all seven runs here, where the refresh above needed a new one each time for
  // its throttle. The figure is only printed, to show how much of a refresh the reload takes; it
  // has no goal.
  const auto manager = std::make_shared<Vorna::LiveSyncManager>();
  for (int i = 0; i < 7; ++i) reloads.push_back(VornaBench::timedMs([&] { block(manager->refreshTaskGraphSharedState()); }));
  std::sort(reloads.begin(), reloads.end());
  std::printf("refreshTaskGraphSharedState alone: median %.1f ms of 7\n", reloads[reloads.size() / 2]);

  // What the cloud is asked: by a start-up pull of the 10k tasks' workspace, and by one user edit
  // of a task (one commit, no query).
  fake.resetCalls();
  block(facade->syncFromFirestore());
  int mostQueries = 0;
  for (const auto& [collection, count] : fake.queryCallsByCollection()) {
    std::printf("start-up pull: %d quer%s of %s\n", count, count == 1 ? "y" : "ies", collection.c_str());
    // The goal is set per collection, so the collection asked most often decides: one query each
    // for five collections gives 1, two for a single one gives 2.
    mostQueries = std::max(mostQueries, count);
  }
  const auto tasksDB = Platform::Dependency<Vorna::DataManagerKey>{}().taskDB;
  // Writes the pull may have left behind have to be out before the counters are reset, or their
  // commits would be counted as commits of the edits.
  block(database->waitForPendingWrites(60s));
  fake.resetCalls();
  constexpr int edits = 20;
  for (int n = 0; n < edits; ++n) {
    // Dereferenced without a check, as task-0 to task-19 are among the records inserted above.
    // Reading the task back from the store makes each edit start from what is stored.
    auto task = *block(store->fetchTask("task-" + std::to_string(n)));
    task.title += " (edited)";
    block(tasksDB->updateTask(task, Platform::Date::now()));
  }
  // An edit can return before its commit has gone out, so the counters are read only after the
  // queue is empty.
  block(database->waitForPendingWrites(60s));
  // An average, so a single extra request shows: 20 commits for 20 edits give 1.00, and 21 give
  // 1.05, which is above the goal.
  const double commitsPerEdit = static_cast<double>(fake.calls(Platform::CloudTest::CloudTestDatabase::Method::commit)) / edits;
  const double queriesPerEdit = static_cast<double>(fake.calls(Platform::CloudTest::CloudTestDatabase::Method::runQuery)) / edits;
  std::printf("per task edit: %.2f commits, %.2f queries (%d edits)\n", commitsPerEdit, queriesPerEdit, edits);

  // The listeners that the refresh attached are taken off while their database and fake still
  // exist, and before the process default changes back.
  facade->detachListeners();
  Platform::DependencyValues::setProcessDefault(previous);
  VornaBench::reportGoal("sync-foreground-task-graph-refresh-vs-decode", refresh.medianRatio(), "x", 6);
  VornaBench::reportGoal("cloud-startup-pull-10k-queries-per-collection", mostQueries, "queries", 1);
  VornaBench::reportGoal("cloud-commits-per-task-edit", commitsPerEdit, "commits", 1);
  VornaBench::reportGoal("cloud-queries-per-task-edit", queriesPerEdit, "queries", 0);
}

// The escrow key a sign-in derives from the password: once per sign-in, at the cost new escrows
// are sealed at.
void benchEscrowKey() {
  std::vector<double> times;
  // Made once, outside the clock: the five runs derive from the same parameters, and only the
  // derivation is timed.
  const auto salted = Vorna::RecoveryEscrow::fresh();
  for (int i = 0; i < 5; ++i) {
    times.push_back(VornaBench::timedMs([&] {
      const auto key = Vorna::RecoveryEscrow::derive("correct horse battery staple", salted);
      benchmark::DoNotOptimize(key);
    }));
  }
  // Sorted for the median: with five times it is the one at index 2, so a single slow run does not
  // move the result.
  std::sort(times.begin(), times.end());
  std::printf("escrow key derivation (scrypt n=2^15 r=8 p=1): median %.1f ms of 5\n", times[times.size() / 2]);
  VornaBench::reportGoal("escrow-key-derivation-at-sign-in", times[times.size() / 2], "ms", 500);
}

}  // namespace

// A pull of the tasks with one task here the cloud lacks, on an account that emptied 10,000 tasks
// over the years (their deletion documents stay in the cloud), against the same pull on an account
// that never deleted one. Each side its own fake, store and database client; a new task here per
// round, as the last round's went up with its pull.
void benchPullOfALongLivedAccount(const VornaBench::TemporaryHome& home, const std::shared_ptr<Platform::TestClock>& clock) {
  constexpr int deletionCount = 10'000;
  // The fake sits behind a pointer so that an account can be handed out of open without the fake
  // itself moving. It comes before the database, so it is destroyed after the client's reference.
  struct Account {
    std::unique_ptr<Platform::CloudTest::CloudTestDatabase> fake;
    std::shared_ptr<Database> database;
    std::shared_ptr<Vorna::ModelActorDatabase> store;
    Platform::DependencyValues values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::live);
  };
  // The name keeps the two accounts apart on disk, as each derives its store file and its database
  // folder from it. The process default is left alone here; pull chooses the account.
  const auto open = [&](const std::string& name, int deletions) {
    Account account;
    account.fake = std::make_unique<Platform::CloudTest::CloudTestDatabase>(project);
    account.fake->acceptToken("token-u1", "u1");
    for (int n = 0; n < deletions; ++n) {
      const Vorna::DeletionDocument deletion{"task", "gone-" + std::to_string(n), Platform::Date(700'000'000 + n)};
      // Written straight into the fake and not through a client, so the deletions exist in the
      // cloud only and the local store knows nothing of them when the first pull starts.
      account.fake->putDocument(DocPath(Vorna::DeletionDocument::collection, Vorna::DeletionDocument::documentID("task", deletion.id)),
                                deletion.encode("u1"));
    }
    account.store = std::make_shared<Vorna::ModelActorDatabase>(Platform::ModelContainer(
        Vorna::SDSchemaV1::schema(), Platform::ModelConfiguration::onDisk(home.path() / (name + ".store"))));
    account.database = std::make_shared<Database>(DatabaseSettings{account.fake->url(), project, home.path() / name}, clock);
    account.database->signIn(user());
    account.values.set<Vorna::SwiftDataKey>(account.store);
    account.values.set<Vorna::NotificationManagerProvider>(Vorna::NotificationManagerProvider::testValue());
    account.values.set<Platform::KeychainKey>(std::make_shared<Platform::InMemoryKeychain>());
    account.values.set<Vorna::FirebaseAuthClientKey>(std::make_shared<SignedIn>());
    account.values.set<Vorna::CloudPlatformKey>(
        std::make_shared<const Vorna::CloudPlatform>(Vorna::CloudPlatform{nullptr, nullptr, account.database, nullptr}));
    account.values.set<Vorna::FirestoreClientKey>(std::make_shared<const Vorna::FirestoreClient>(Vorna::FirestoreClient::live()));
    account.values.set<Platform::ContinuousClockKey>(clock);
    return account;
  };
  auto longLived = open("deletions-many", deletionCount);
  auto fresh = open("deletions-none", 0);
  const auto previous = Platform::DependencyValues::processDefault();
  int round = 0;
  const auto pull = [&round](Account& account) {
    // Set on every call because the two sides take turns: without it, a pull would look up the
    // client of whichever account ran last.
    Platform::DependencyValues::setProcessDefault(account.values);
    // Both accounts draw from one counter, so no number comes twice in either store. The id is
    // replaced on the next line: round 3 gives local-3 in place of remote-task-3.
    auto task = plannerTask(++round);
    task.id = "local-" + std::to_string(round);
    // Before the clock starts, so that saving the new task locally is not part of the pull's time.
    block(account.store->addTask(std::move(task)));
    return VornaBench::timedMs([&] { block(Platform::Dependency<Vorna::FirestoreClientKey>{}()->taskClient->syncTasks()); });
  };
  // Both sides upload one task and differ only in the deletion documents in their cloud, so a
  // ratio near 1 means that the pull's time does not grow with them.
  const auto paired = VornaBench::timeInPairs(9, [&] { return pull(longLived); }, [&] { return pull(fresh); });
  paired.print("task pull with one task the cloud lacks, 10,000 deletions against none");
  VornaBench::reportGoal("cloud-pull-10k-deletions-vs-none", paired.medianRatio(), "x", 1.5);
  Platform::DependencyValues::setProcessDefault(previous);
}

int main() {
  VornaBench::TemporaryHome home;
  // Serves the first sync, the upload, the bare Commits and the task listener, in that order. The
  // first sync comes before the writes, while this user has exactly the 10,000 documents the
  // reference parses.
  Platform::CloudTest::CloudTestDatabase fake(project);
  fake.acceptToken("token-u1", "u1");
  // Used twice: as the input of the parsing reference, and as the values of the plain leveldb
  // writes, which then store documents of the same shape as the saves.
  std::vector<std::string> encoded;
  for (int n = 0; n < syncCount; ++n) {
    const DocPath path("tasks", "t" + std::to_string(n));
    const auto fields = taskShaped(n);
    fake.putDocument(path, fields);
    google::firestore::v1::Document document;
    document.set_name(path.name(project));
    ProtoCodec::encodeFields(fields, *document.mutable_fields());
    encoded.push_back(document.SerializeAsString());
  }
  auto clock = std::make_shared<Platform::TestClock>();
  int round = 0;

  const auto sync = VornaBench::timeInPairs(
      5,
      [&] {
        // A new folder each round, for otherwise the client could answer from documents it stored
        // in the round before.
        const auto folder = home.path() / ("sync-" + std::to_string(++round));
        // Opened and signed in before the clock starts, and closed after it stops, as it belongs
        // to the enclosing function and not to the timed part.
        Database database(DatabaseSettings{fake.url(), project, folder}, clock);
        database.signIn(user());
        std::atomic<std::size_t> seen = 0;
        return VornaBench::timedMs([&] {
          auto registration = database.listen(tasks(), [&](const QuerySnapshot* snapshot, const CloudError*) {
            // An error comes with a null snapshot and leaves the count as it was.
            if (snapshot) seen = snapshot->documents.size();
          });
          while (seen.load() < syncCount) std::this_thread::sleep_for(100us);
        });
      },
      [&] {
        return VornaBench::timedMs([&] {
          std::size_t fields = 0;
          for (const auto& bytes : encoded) {
            google::firestore::v1::Document document;
            document.ParseFromString(bytes);
            fields += ProtoCodec::decodeFields(document.fields()).size();
          }
          benchmark::DoNotOptimize(fields);
        });
      });
  sync.print("first sync of 10,000 documents");

  // Saves with the service unreachable: the median set against one synced leveldb write.
  std::vector<double> sets;
  std::vector<double> plainWrites;
  // Named outside the block because two clients use it in turn: the first leaves its queued writes
  // there, and the second finds and uploads them. The block's end closes the first before the
  // second opens the folder.
  const auto offlineFolder = home.path() / "offline";
  {
    Database database(DatabaseSettings{"http://127.0.0.1:9", project, offlineFolder}, clock);
    database.signIn(user());
    leveldb::DB* raw = nullptr;
    leveldb::Options options;
    options.create_if_missing = true;
    leveldb::DB::Open(options, (home.path() / "plain").string(), &raw);
    // DB::Open hands the database over to the caller, who has to delete it.
    std::unique_ptr<leveldb::DB> plain(raw);
    leveldb::WriteOptions synced;
    // By default leveldb returns from a write before the data has been forced to disk. With this
    // set it waits for that, which makes each write comparable to a save that must survive a
    // crash.
    synced.sync = true;
    for (int n = 0; n < saveCount; ++n) {
      // Each save is followed by a plain write, so both series see the same state of the disk. The
      // save's time also includes building the fields, while the bytes for the plain write are
      // ready beforehand.
      sets.push_back(VornaBench::timedMs(
          [&] { await(database.set(DocPath("tasks", "s" + std::to_string(n)), taskShaped(n))); }));
      plainWrites.push_back(VornaBench::timedMs([&] { plain->Put(synced, "M" + std::to_string(n), encoded[n]); }));
    }
  }
  std::sort(sets.begin(), sets.end());
  std::sort(plainWrites.begin(), plainWrites.end());
  // The ratio of two medians over the whole series, and not a median of ratios. With 1,000 sorted
  // times, index 500 is the upper of the two middle ones.
  const double saveRatio = sets[sets.size() / 2] / plainWrites[plainWrites.size() / 2];
  std::printf("median set %.3f ms, median synced leveldb write %.3f ms\n", sets[sets.size() / 2],
              plainWrites[plainWrites.size() / 2]);

  // The upload once the service answers, against Commits of 200 from a bare stub.
  const double upload = VornaBench::timedMs([&] {
    // Opened inside the clock, so the time covers reading the queue back from the folder as well
    // as sending it. It ends when no write is pending.
    Database database(DatabaseSettings{fake.url(), project, offlineFolder}, clock);
    database.signIn(user());
    while (database.pendingWriteCount() > 0) std::this_thread::sleep_for(100us);
  });
  const double bare = VornaBench::timedMs([&] {
    // The channel is created inside the clock too and connects on first use, so the reference also
    // pays for its connection, as the client does.
    auto stub = google::firestore::v1::Firestore::NewStub(
        grpc::CreateChannel("127.0.0.1:" + std::to_string(fake.port()), grpc::InsecureChannelCredentials()));
    for (int start = 0; start < saveCount; start += 200) {
      google::firestore::v1::CommitRequest request;
      request.set_database(databaseName(project));
      for (int n = start; n < start + 200; ++n) {
        auto& document = *request.add_writes()->mutable_update();
        // The names start with b where the queued saves used s, so these Commits create documents
        // of their own and do not overwrite the ones just uploaded.
        document.set_name(DocPath("tasks", "b" + std::to_string(n)).name(project));
        ProtoCodec::encodeFields(taskShaped(n), *document.mutable_fields());
      }
      // A new one for each request, as gRPC does not allow a client context to be used for a
      // second call.
      grpc::ClientContext context;
      context.AddMetadata("authorization", "Bearer token-u1");
      context.AddMetadata("google-cloud-resource-prefix", databaseName(project));
      google::firestore::v1::CommitResponse response;
      stub->Commit(&context, request, &response);
    }
  });
  std::printf("upload of 1,000 queued writes %.1f ms, bare Commits of 200 %.1f ms\n", upload, bare);

  VornaBench::reportGoal("cloud-first-sync-10k-vs-parse", sync.medianRatio(), "x", 10);
  VornaBench::reportGoal("cloud-offline-set-vs-synced-write", saveRatio, "x", 2);
  // Each side was timed once, without alternating rounds, so this ratio follows a change in the
  // machine's speed more than the paired ones do.
  VornaBench::reportGoal("cloud-upload-1k-vs-bare-commits", upload / bare, "x", 2);

  // Shares the fake above but signs in as another user, so the documents stored for the first user
  // do not match its query. The refresh and the long-lived account bring fakes of their own.
  taskListenerSync(fake, home.path(), clock);
  benchTaskGraphRefresh(home, clock);
  benchEscrowKey();
  benchPullOfALongLivedAccount(home, clock);
  return 0;
}
