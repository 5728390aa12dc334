// The document database client against its in-process fake: a first sync of 10,000 task-shaped
// documents, and saves while the service is unreachable, then their upload once it answers. Each
// goal is a ratio against the plain work underneath (parsing, one synced leveldb write, Commits
// from a bare stub), timed in alternating rounds. Then the task client's first sync: 10,000 sealed
// task documents through its listener into an empty local store and "allTasks", against decoding
// the same 10,000 listen messages alone, with the time of each stage on the way.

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
#include "app/Sources/Data/Firebase/FirestoreClients/TaskDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TaskFirestoreClient.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/SwiftDataKey.hpp"
#include "app/Sources/Data/SwiftData/RemoteTaskChange.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/Notifications/NotificationManagerProvider.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/PairedRatio.hpp"
#include "google/firestore/v1/firestore.grpc.pb.h"
#include "platform/Cloud/Database.hpp"
#include "platform/Cloud/ProtoCodec.hpp"
#include "platform/CloudTestServer/CloudTestDatabase.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"

#include <grpcpp/grpcpp.h>

namespace {

using namespace Platform::Cloud;
using namespace std::chrono_literals;

constexpr const char* project = "bench-cloud";
constexpr int syncCount = 10'000;
constexpr int saveCount = 1'000;

template <class T>
T await(Platform::Async<T> task) {
  asio::io_context io;
  auto future = asio::co_spawn(io, std::move(task), asio::use_future);
  io.run();
  return future.get();
}

// About 1 KiB in 30 fields, as a task of the planner holds.
Map taskShaped(int n) {
  Map fields{{"userID", "u1"}, {"id", "task-" + std::to_string(n)}, {"title", "Write the quarterly summary " + std::to_string(n)}};
  for (int i = 0; fields.size() < 30; ++i) {
    if (i % 3 == 0) fields["note" + std::to_string(i)] = std::string(60, static_cast<char>('a' + i % 26));
    if (i % 3 == 1) fields["count" + std::to_string(i)] = std::int64_t{n * i};
    if (i % 3 == 2) fields["at" + std::to_string(i)] = Timestamp{1'766'000'000 + n, 0};
  }
  return fields;
}

Query tasks() {
  Query query{.collection = "tasks"};
  query.where("userID", Query::Operator::equal, "u1");
  return query;
}

DatabaseUser user() {
  return {"u1", [](bool) { return std::string("token-u1"); }};
}

constexpr const char* taskUser = "u2";
constexpr const char* taskCode = "Q7xk2PzR9mVw4TnB8cLd3HfY6gJs1aEu";

// The signed-in account with its recovery code on this computer.
class BenchAuth final : public Vorna::FirebaseAuthClient {
 public:
  Platform::Async<std::optional<std::string>> currentUserID() const override { co_return std::string(taskUser); }
  Platform::Async<std::optional<std::string>> recoveryCode() const override { co_return std::string(taskCode); }
};

// A planner task as another device uploads it: title and notes sealed, a tag, dates.
ZelCore::TaskDo plannerTask(int n) {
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
  task.encryptFields(taskCode);
  task.userID = taskUser;
  return task;
}

std::size_t sharedTaskCount() {
  return Platform::Shared{Vorna::SharedKeys::allTasks}.withLock(
      [](const Platform::IdentifiedArray<ZelCore::TaskDo>& tasks) { return tasks.size(); });
}

void waitFor(const std::function<bool()>& done) {
  while (!done()) std::this_thread::sleep_for(200us);
}

// The task client's first sync through its listener, stage by stage.
void taskListenerSync(Platform::CloudTest::CloudTestDatabase& fake, const std::filesystem::path& root,
                      const std::shared_ptr<Platform::TestClock>& clock) {
  fake.acceptToken("token-u2", taskUser);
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
    documents.push_back(std::move(fields));
  }
  const DatabaseUser account{taskUser, [](bool) { return std::string("token-u2"); }};
  auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::live);
  values.set<Vorna::FirebaseAuthClientKey>(std::make_shared<BenchAuth>());
  values.set<Vorna::NotificationManagerProvider>(Vorna::NotificationManagerProvider::testValue());
  const auto previous = Platform::DependencyValues::processDefault();
  int round = 0;

  // A fresh device: its own database folder, an empty store and "allTasks".
  struct Device {
    std::shared_ptr<Database> database;
    Platform::DependencyValues values;
  };
  const auto freshDevice = [&] {
    auto database = std::make_shared<Database>(
        DatabaseSettings{fake.url(), project, root / ("tasks-" + std::to_string(++round))}, clock);
    database->signIn(account);
    auto device = values;
    device.set<Vorna::SwiftDataKey>(std::make_shared<Vorna::ModelActorDatabase>(
        Platform::ModelContainer(Vorna::SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory())));
    device.set<Vorna::CloudPlatformKey>(
        std::make_shared<const Vorna::CloudPlatform>(Vorna::CloudPlatform{nullptr, nullptr, database, nullptr}));
    Platform::DependencyValues::setProcessDefault(device);
    Platform::Shared{Vorna::SharedKeys::allTasks}.set({});
    Platform::Shared{Vorna::SharedKeys::cloudSync}.set(true);
    return Device{std::move(database), std::move(device)};
  };
  const auto client = Vorna::TaskFirestoreClient::live();

  const auto sync = VornaBench::timeInPairs(
      3,
      [&] {
        const auto device = freshDevice();
        const double ms = VornaBench::timedMs([&] {
          std::optional<Registration> registration;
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
    std::atomic<std::size_t> seen = 0;
    const double layer = VornaBench::timedMs([&] {
      Query query{.collection = "tasks"};
      query.where("userID", Query::Operator::equal, taskUser);
      auto registration = device.database->listen(query, [&](const QuerySnapshot* snapshot, const CloudError*) {
        if (snapshot) seen = snapshot->documents.size();
      });
      waitFor([&] { return seen.load() >= syncCount; });
    });
    device.database->terminate();
    std::vector<Vorna::RemoteTaskChange> changes;
    changes.reserve(documents.size());
    const double codec = VornaBench::timedMs([&] {
      for (const auto& fields : documents) {
        auto task = Vorna::TaskDocument::decode(fields);
        task.decryptFields(taskCode);
        changes.push_back({Vorna::RemoteTaskChange::Kind::apply, std::move(task)});
      }
    });
    const auto fresh = freshDevice();
    const double store = VornaBench::timedMs([&] {
      await(Platform::Dependency<Vorna::DataManagerKey>{}().taskDB->applyRemoteTasks(std::move(changes)));
    });
    fresh.database->terminate();
    std::printf("stages: layer to snapshot %.1f ms, codec and decryption %.1f ms, store and publication %.1f ms\n",
                layer, codec, store);
    std::fflush(stdout);
  }
  Platform::DependencyValues::setProcessDefault(previous);
  VornaBench::reportGoal("cloud-task-listener-10k-vs-listen-decode", sync.medianRatio(), "x", 40);
}

}  // namespace

int main() {
  VornaBench::TemporaryHome home;
  Platform::CloudTest::CloudTestDatabase fake(project);
  fake.acceptToken("token-u1", "u1");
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
        const auto folder = home.path() / ("sync-" + std::to_string(++round));
        Database database(DatabaseSettings{fake.url(), project, folder}, clock);
        database.signIn(user());
        std::atomic<std::size_t> seen = 0;
        return VornaBench::timedMs([&] {
          auto registration = database.listen(tasks(), [&](const QuerySnapshot* snapshot, const CloudError*) {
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
  const auto offlineFolder = home.path() / "offline";
  {
    Database database(DatabaseSettings{"http://127.0.0.1:9", project, offlineFolder}, clock);
    database.signIn(user());
    leveldb::DB* raw = nullptr;
    leveldb::Options options;
    options.create_if_missing = true;
    leveldb::DB::Open(options, (home.path() / "plain").string(), &raw);
    std::unique_ptr<leveldb::DB> plain(raw);
    leveldb::WriteOptions synced;
    synced.sync = true;
    for (int n = 0; n < saveCount; ++n) {
      sets.push_back(VornaBench::timedMs(
          [&] { await(database.set(DocPath("tasks", "s" + std::to_string(n)), taskShaped(n))); }));
      plainWrites.push_back(VornaBench::timedMs([&] { plain->Put(synced, "M" + std::to_string(n), encoded[n]); }));
    }
  }
  std::sort(sets.begin(), sets.end());
  std::sort(plainWrites.begin(), plainWrites.end());
  const double saveRatio = sets[sets.size() / 2] / plainWrites[plainWrites.size() / 2];
  std::printf("median set %.3f ms, median synced leveldb write %.3f ms\n", sets[sets.size() / 2],
              plainWrites[plainWrites.size() / 2]);

  // The upload once the service answers, against Commits of 200 from a bare stub.
  const double upload = VornaBench::timedMs([&] {
    Database database(DatabaseSettings{fake.url(), project, offlineFolder}, clock);
    database.signIn(user());
    while (database.pendingWriteCount() > 0) std::this_thread::sleep_for(100us);
  });
  const double bare = VornaBench::timedMs([&] {
    auto stub = google::firestore::v1::Firestore::NewStub(
        grpc::CreateChannel("127.0.0.1:" + std::to_string(fake.port()), grpc::InsecureChannelCredentials()));
    for (int start = 0; start < saveCount; start += 200) {
      google::firestore::v1::CommitRequest request;
      request.set_database(databaseName(project));
      for (int n = start; n < start + 200; ++n) {
        auto& document = *request.add_writes()->mutable_update();
        document.set_name(DocPath("tasks", "b" + std::to_string(n)).name(project));
        ProtoCodec::encodeFields(taskShaped(n), *document.mutable_fields());
      }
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
  VornaBench::reportGoal("cloud-upload-1k-vs-bare-commits", upload / bare, "x", 2);

  taskListenerSync(fake, home.path(), clock);
  return 0;
}
