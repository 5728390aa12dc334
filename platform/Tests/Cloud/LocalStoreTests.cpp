// The per-user leveldb store: queue order across reopening, cache versions, moving an unreadable
// store aside, and the user's folder.

#include "DatabaseFixture.hpp"

#include "FullDiskEnvironment.hpp"
#include "PowerLossEnvironment.hpp"
#include "platform/Cloud/LocalStore.hpp"
#include "platform/Log/LogRecorder.hpp"

#include <leveldb/db.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

using namespace Platform::CloudTesting;

class LocalStoreTests : public DatabaseFixture {};

QueuedWrite setOf(const std::string& id, const std::string& title) {
  QueuedWrite write;
  write.path = DocPath("tasks", id);
  write.fields = DatabaseFixture::task("u1", title);
  return write;
}

TEST_F(LocalStoreTests, TheQueueKeepsItsOrderAcrossReopeningAndTheCacheNeverGoesBack) {
  const auto path = root / "store";
  {
    LocalStore store(path);
    std::vector<QueuedWrite> writes{setOf("b", "1"), setOf("a", "2")};
    store.append(writes);
    std::vector<QueuedWrite> more{setOf("c", "3")};
    store.append(more);
    store.removeQueued(writes[0].batchID);
    store.putCached({{DocPath("tasks", "a"), true, task("u1", "new"), {}, Timestamp{20, 0}}});
    store.putCached({{DocPath("tasks", "a"), true, task("u1", "old"), {}, Timestamp{10, 0}}});
  }
  LocalStore store(path);
  EXPECT_FALSE(store.movedAsideTo());
  ASSERT_EQ(store.queue().size(), 2u);
  EXPECT_EQ(store.queue()[0].path.id, "a");
  EXPECT_EQ(store.queue()[1].path.id, "c");
  EXPECT_LT(store.queue()[0].batchID, store.queue()[1].batchID);
  std::vector<QueuedWrite> next{setOf("d", "4")};
  store.append(next);
  EXPECT_GT(next[0].batchID, store.queue()[1].batchID);
  EXPECT_EQ(store.cached(DocPath("tasks", "a"))->fields.at("title"), Value("new"));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_THROW(LocalStore second(path), CloudError) << "a store open elsewhere must be refused";
}

// The count of documents with queued writes, kept as the queue changes, against the queue itself,
// and each queued write's record size against its encoding, after each step: writes of new and of already queued documents, removals, acknowledgements, a
// reopening, and writes the full disk refused (the store opened again before the next write).
TEST_F(LocalStoreTests, TheCountOfQueuedDocumentsFollowsTheQueue) {
  FullDiskEnvironment disk;
  const auto path = root / "store";
  auto store = std::make_unique<LocalStore>(path, &disk);
  const auto documentsIn = [&] {
    std::set<DocPath> paths;
    for (const auto& write : store->queue()) paths.insert(write.path);
    return paths.size();
  };
  std::mt19937 random(7);
  for (int step = 0; step < 400; ++step) {
    const auto choice = random() % 10;
    const auto& queue = store->queue();
    if (choice < 5) {
      std::vector<QueuedWrite> writes;
      for (auto n = random() % 3; n-- > 0;) writes.push_back(setOf("t" + std::to_string(random() % 12), "x"));
      if (!writes.empty()) store->append(writes);
    } else if (choice < 7 && !queue.empty()) {
      store->removeQueued(queue[random() % queue.size()].batchID);
    } else if (choice < 9 && !queue.empty()) {
      std::vector<std::uint64_t> taken{queue.front().batchID};
      if (queue.size() > 2) taken.push_back(queue[random() % queue.size()].batchID);
      store->acknowledge(taken, {});
    } else if (step % 2 == 0) {
      store.reset();
      store = std::make_unique<LocalStore>(path, &disk);
    } else {
      disk.fill();
      std::vector<QueuedWrite> refused{setOf("refused", "x")};
      EXPECT_THROW(store->append(refused), CloudError);
      EXPECT_THROW(store->append(refused), CloudError) << "the disk is still full at the reopening";
      EXPECT_EQ(store->queuedDocumentCount(), documentsIn()) << "step " << step << ", the queue put back";
      disk.free();
    }
    ASSERT_EQ(store->queuedDocumentCount(), documentsIn()) << "step " << step;
    for (const auto& write : store->queue()) {
      ASSERT_EQ(write.encodedSize, LocalStore::encodeQueued(write).size()) << "step " << step;
    }
  }
  EXPECT_GT(documentsIn(), 0u);
}

// A server answer of a document the cache already holds from the server under the same update
// time stores nothing; every other answer is stored, as a plain write of each would.
TEST_F(LocalStoreTests, OnlyAnswersThatTellTheCacheSomethingNewAreStored) {
  using S = LocalStore::Source;
  const DocPath path("tasks", "a");
  const auto known = [&](const std::string& title, std::int64_t updated, std::int64_t version) {
    return CachedDocument{path, true, task("u1", title), Timestamp{updated, 0}, Timestamp{version, 0}};
  };
  struct Row {
    const char* name;
    CachedDocument first;
    S firstSource;
    bool reopen;
    CachedDocument second;
    std::size_t stored;
    const char* title;  // what the cache holds after both
  };
  auto gone = known("A", 5, 30);
  gone.exists = false;
  const std::vector<Row> rows{
      {"same update time from the server", known("A", 5, 10), S::server, false, known("A", 5, 20), 0, "A"},
      {"a newer update time", known("A", 5, 10), S::server, false, known("B", 6, 20), 1, "B"},
      {"an older version", known("A", 5, 20), S::server, false, known("B", 6, 10), 0, "A"},
      {"after an acknowledgement's reckoning", known("A", 5, 10), S::acknowledgement, false, known("B", 5, 20), 1, "B"},
      {"the first answer after reopening", known("A", 5, 10), S::server, true, known("B", 5, 20), 1, "B"},
      {"deleted since", known("A", 5, 10), S::server, false, gone, 1, "A"},
      {"no update time given", known("A", 0, 10), S::server, false, known("B", 0, 20), 1, "B"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto folder = root / row.name;
    auto store = std::make_unique<LocalStore>(folder);
    EXPECT_EQ(store->putCached({row.first}, row.firstSource), 1u);
    if (row.reopen) {
      store.reset();
      store = std::make_unique<LocalStore>(folder);
    }
    EXPECT_EQ(store->putCached({row.second}), row.stored);
    const auto held = store->cached(path);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->fields.at("title"), Value(row.title));
    EXPECT_EQ(held->exists, row.stored == 1 ? row.second.exists : row.first.exists);
    EXPECT_EQ(store->cachedPaths("tasks"), std::vector<std::string>{"tasks/a"});
    EXPECT_TRUE(store->cachedPaths("task").empty());
  }
}

TEST_F(LocalStoreTests, AStoreWithAnUnreadableRecordIsMovedAsideAndANewOneMade) {
  const auto path = root / "store";
  {
    LocalStore store(path);
    std::vector<QueuedWrite> writes{setOf("a", "kept aside")};
    store.append(writes);
  }
  {
    leveldb::DB* raw = nullptr;
    ASSERT_TRUE(leveldb::DB::Open(leveldb::Options(), path.string(), &raw).ok());
    std::unique_ptr<leveldb::DB> db(raw);
    ASSERT_TRUE(db->Put(leveldb::WriteOptions(), "Dtasks/x", "not a document").ok());
  }
  LocalStore store(path);
  ASSERT_TRUE(store.movedAsideTo());
  EXPECT_TRUE(std::filesystem::exists(*store.movedAsideTo()));
  EXPECT_TRUE(store.queue().empty());
  EXPECT_EQ(LocalStore::movedAsideCopies(path), std::vector<std::filesystem::path>{*store.movedAsideTo()});
}

// A log that fails its checks (here a last record whose checksum does not hold) is repaired at the
// open, not moved aside with a queue that still reads.
TEST_F(LocalStoreTests, AStoreWhoseLogFailsItsChecksIsRepairedWithItsQueue) {
  const auto path = root / "store";
  {
    LocalStore store(path);
    std::vector<QueuedWrite> writes{setOf("a", "1"), setOf("b", "2"), setOf("c", "3")};
    store.append(writes);
  }
  std::filesystem::path log;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    if (entry.path().extension() == ".log") log = entry.path();
  }
  ASSERT_FALSE(log.empty());
  {
    std::ofstream file(log, std::ios::binary | std::ios::app);
    const char header[] = {'\x12', '\x34', '\x56', '\x78', 20, 0, 1};  // checksum, length 20, a whole record
    file.write(header, sizeof header);
    file << std::string(20, 'x');
  }
  LocalStore store(path);
  EXPECT_FALSE(store.movedAsideTo());
  EXPECT_TRUE(store.repaired());
  ASSERT_EQ(store.queue().size(), 3u);
  EXPECT_EQ(store.queue()[2].path.id, "c");
}

TEST_F(LocalStoreTests, AUserSwitchKeepsEachQueueForItsOwnUser) {
  database = open(unreachable());
  database->signIn(user("u1"));
  await(database->set(DocPath("tasks", "a1"), task("u1", "A")));
  database->signIn(user("u2"));
  EXPECT_EQ(database->pendingWriteCount(), 0u);
  await(database->set(DocPath("tasks", "b1"), task("u2", "B")));
  database = open(fake->url());
  database->signIn(user("u1"));
  ASSERT_TRUE(await(database->waitForPendingWrites(std::chrono::seconds(30))));
  EXPECT_TRUE(fake->document(DocPath("tasks", "a1")));
  EXPECT_FALSE(fake->document(DocPath("tasks", "b1")));
  database->signIn(user("u2"));
  ASSERT_TRUE(await(database->waitForPendingWrites(std::chrono::seconds(30))));
  EXPECT_TRUE(fake->document(DocPath("tasks", "b1")));
}

TEST_F(LocalStoreTests, DeletingLocalDataLeavesNoFileOfTheUser) {
  await(database->set(DocPath("tasks", "a"), task("u1", "A")));
  EXPECT_THROW(database->deleteLocalData("u1"), CloudError) << "the open store must be closed first";
  database->signOut();
  const auto folder = root / "cloud" / projectID / "u1";
  std::filesystem::create_directories(root / "cloud" / projectID / "u1.aside-1");
  ASSERT_TRUE(std::filesystem::exists(folder));
  database->deleteLocalData("u1");
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_TRUE(std::filesystem::is_empty(root / "cloud" / projectID));
}

TEST_F(LocalStoreTests, AnUnreadableStoreIsReportedWhenTheUserSignsIn) {
  database->signOut();
  const auto folder = root / "cloud" / projectID / "u1";
  {
    leveldb::DB* raw = nullptr;
    ASSERT_TRUE(leveldb::DB::Open(leveldb::Options(), folder.string(), &raw).ok());
    std::unique_ptr<leveldb::DB> db(raw);
    ASSERT_TRUE(db->Put(leveldb::WriteOptions(), "V", "999").ok());
  }
  database->signIn(userOne());
  ASSERT_TRUE(database->storeMovedAside());
  await(database->set(DocPath("tasks", "a"), task("u1", "A")));
  EXPECT_TRUE(await(database->waitForPendingWrites(std::chrono::seconds(30))));
}

// An acknowledged write leaves the queue in the same synced write that records it in the cache: a
// power loss right after the acknowledgement neither keeps it queued nor sends it again over what
// another computer wrote since.
TEST_F(LocalStoreTests, AnAcknowledgedWriteIsNeitherQueuedNorResentAfterAPowerLoss) {
  PowerLossEnvironment power;
  auto onPower = [&](const std::string& url) {
    return std::make_unique<Database>(DatabaseSettings{url, projectID, root, &power}, clock);
  };
  database = onPower(fake->url());
  database->signIn(userOne());
  await(database->set(DocPath("tasks", "a"), task("u1", "mine")));
  ASSERT_TRUE(await(database->waitForPendingWrites(std::chrono::seconds(30))));
  database.reset();  // the power goes
  fake->putDocument(DocPath("tasks", "a"), task("u1", "theirs, later"));

  database = onPower(fake->url());
  database->signIn(userOne());
  EXPECT_EQ(database->pendingWriteCount(), 0u) << "the acknowledged write came back into the queue";
  ASSERT_TRUE(eventually([&] {
    clock->advance(61s);
    return database->pendingWriteCount() == 0;
  }));
  EXPECT_EQ(fake->document(DocPath("tasks", "a"))->at("title"), Value("theirs, later"));
  database.reset();  // before the file system it runs on goes
}

// Why `attempt` found the database unavailable: the description of the CloudError(unavailable) it
// threw, or a failure when it threw none (or another).
std::string unavailableWhy(const std::function<void()>& attempt) {
  try {
    attempt();
  } catch (const CloudError& error) {
    EXPECT_EQ(error.code(), CloudError::Code::unavailable) << error.description();
    return error.description();
  }
  ADD_FAILURE() << "it worked without a usable store";
  return {};
}

// A small tmpfs of its own, unmounted at the end; absent where this process may not mount one.
class SmallDisk {
 public:
  explicit SmallDisk(const std::filesystem::path& at) : path_(at) {
    std::filesystem::create_directories(at);
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m,mode=0700") == 0;
    why_ = mounted_ ? "" : std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) {
      ::umount2(path_.c_str(), MNT_DETACH);
    }
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  // Writes a file until no byte more fits.
  void fill() const {
    std::ofstream filler(path_ / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
  }
  void free() const { std::filesystem::remove(path_ / "filler"); }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
  std::string why_;
};

// A copy moved aside that cannot be removed (a disk mounted inside it) is reported, though the
// removals after it succeed; each other copy and the store itself are still removed.
TEST_F(LocalStoreTests, ARemovalOfLocalDataThatFailsIsReportedThoughLaterOnesSucceed) {
  database->signOut();
  const auto users = root / "cloud" / projectID;
  std::filesystem::create_directories(users / "u1.aside-2");
  const SmallDisk stuck(users / "u1.aside-1" / "mounted");
  if (!stuck.mounted()) {
    GTEST_SKIP() << "no tmpfs can be mounted here (" << stuck.why() << "); a removal that fails needs one";
  }
  try {
    database->deleteLocalData("u1");
    ADD_FAILURE() << "a copy of the account's data stayed and nothing said so";
  } catch (const CloudError& error) {
    EXPECT_EQ(error.code(), CloudError::Code::internal);
    EXPECT_THAT(error.description(), ::testing::HasSubstr("a copy moved aside"));
    EXPECT_THAT(error.description(), ::testing::Not(::testing::HasSubstr("u1"))) << "the user's id in what they see";
  }
  EXPECT_TRUE(std::filesystem::exists(users / "u1.aside-1"));
  EXPECT_FALSE(std::filesystem::exists(users / "u1.aside-2"));
  EXPECT_FALSE(std::filesystem::exists(users / "u1"));
}

// A store that cannot be written (a full disk) stays where it is with its queue: the failure says
// the database is unavailable and why, and with space again the queued write is still there.
TEST_F(LocalStoreTests, AFullDiskLeavesTheStoreInPlaceWithItsQueue) {
  database.reset();
  const SmallDisk disk(root / "small");
  if (!disk.mounted()) {
    GTEST_SKIP() << "no tmpfs can be mounted here (" << disk.why() << "); a full disk needs root or a mount namespace";
  }
  const auto folder = root / "small" / "cloud" / projectID / "u1";
  {
    LocalStore store(folder);
    std::vector<QueuedWrite> writes{{0, QueuedWrite::Kind::set, DocPath("tasks", "a"), task("u1", "unsent"), {}}};
    store.append(writes);
  }
  disk.fill();
  EXPECT_THAT(unavailableWhy([&] { LocalStore store(folder); }), ::testing::HasSubstr("The disk is full"));
  EXPECT_TRUE(LocalStore::movedAsideCopies(folder).empty()) << "the store was moved aside";
  disk.free();
  LocalStore store(folder);
  EXPECT_FALSE(store.movedAsideTo());
  ASSERT_EQ(store.queue().size(), 1u);
  EXPECT_EQ(store.queue()[0].fields.at("title"), Value("unsent"));
}

// A write the full disk refused leaves the store's log as it was: the writes queued after it, once
// the disk has room, are all there at the next start, which moves nothing aside, and all are sent.
TEST_F(LocalStoreTests, AWriteRefusedByAFullDiskLosesNoWriteQueuedAfterIt) {
  FullDiskEnvironment disk;
  auto onDisk = [&](const std::string& url) {
    return std::make_unique<Database>(DatabaseSettings{url, projectID, root, &disk}, clock);
  };
  database = onDisk(unreachable());
  database->signIn(userOne());
  await(database->set(DocPath("tasks", "before"), task("u1", "queued before")));
  disk.fill();
  for (int attempt = 0; attempt < 2; ++attempt) {  // the second finds the disk still full
    EXPECT_THAT(unavailableWhy([&] { await(database->set(DocPath("tasks", "refused"), task("u1", "refused"))); }),
                ::testing::HasSubstr("The disk is full"));
  }
  EXPECT_EQ(database->pendingWriteCount(), 1u);
  disk.free();
  // Enough to cross the log's 32 KiB blocks, where a log written past a lost record breaks.
  const std::string notes(1000, 'n');
  for (int i = 0; i < 60; ++i) {
    auto fields = task("u1", std::to_string(i));
    fields["notes"] = notes;
    await(database->set(DocPath("tasks", "after-" + std::to_string(i)), std::move(fields)));
  }
  EXPECT_EQ(database->pendingWriteCount(), 61u);
  database.reset();  // quit

  database = onDisk(fake->url());
  database->signIn(userOne());
  EXPECT_FALSE(database->storeMovedAside());
  EXPECT_EQ(database->pendingWriteCount(), 61u);
  ASSERT_TRUE(await(database->waitForPendingWrites(30s)));
  EXPECT_EQ(fake->documents("tasks").size(), 61u);
  EXPECT_FALSE(fake->document(DocPath("tasks", "refused")));
  database.reset();  // before the file system it runs on goes
}

// A file where the store's folder, or a folder above it, goes: unavailable, and nothing moved.
TEST_F(LocalStoreTests, AFileWhereTheFolderGoesLeavesEverythingInPlace) {
  for (const bool above : {false, true}) {
    SCOPED_TRACE(above ? "a file above the folder" : "a file as the folder");
    const auto file = root / (above ? "cloud-file" : "u1-file");
    std::filesystem::create_directories(root);
    std::ofstream(file) << "a file";
    const auto folder = above ? file / projectID / "u1" : file;
    EXPECT_THAT(unavailableWhy([&] { LocalStore store(folder); }),
                ::testing::HasSubstr("The cloud store folder cannot be made"));
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_TRUE(LocalStore::movedAsideCopies(file).empty());
  }
}

// What the user is told of a store that cannot be opened names its folder without their id, and
// the log keeps the path private: neither the id nor the data folder is in a public line.
TEST_F(LocalStoreTests, AStoreThatCannotBeOpenedNamesNeitherTheUserNorTheirFolderInPublic) {
  database->signOut();
  const std::string uid = "uid-0f3a9c";
  const auto folder = root / "cloud" / projectID / uid;
  struct Row {
    const char* name;
    std::function<std::unique_ptr<LocalStore>()> block;
  };
  const std::vector<Row> rows{
      {"open elsewhere", [&] { return std::make_unique<LocalStore>(folder); }},
      {"on a full disk", [&]() -> std::unique_ptr<LocalStore> {
         std::filesystem::create_directories(folder);
         return nullptr;
       }},
  };
  FullDiskEnvironment disk;
  database = std::make_unique<Database>(DatabaseSettings{fake->url(), projectID, root, &disk}, clock);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto held = row.block();
    if (!held) {
      { LocalStore made(folder, &disk); }  // a store with a log to recover, which needs room
      disk.fill();
    }
    Platform::LogRecorder logs;
    const auto why = unavailableWhy([&] { database->signIn(user(uid)); });
    disk.free();
    EXPECT_THAT(why, ::testing::Not(::testing::HasSubstr(uid)));
    EXPECT_THAT(why, ::testing::HasSubstr(held ? "open elsewhere" : "The disk is full"));
    ASSERT_FALSE(logs.entries().empty());
    for (const auto& entry : logs.entries()) {
      EXPECT_THAT(entry.message, ::testing::Not(::testing::HasSubstr(uid)));
      EXPECT_THAT(entry.message, ::testing::Not(::testing::HasSubstr(root.string())));
    }
  }
  database.reset();  // before the file system it runs on goes
}

TEST_F(LocalStoreTests, AStoreThatCannotBeOpenedMakesTheDatabaseUnavailableUntilASignInSucceeds) {
  database->signOut();
  const auto folder = root / "cloud" / projectID / "u1";
  std::filesystem::remove_all(folder);
  std::ofstream(folder) << "a file where the store goes";
  const auto why = unavailableWhy([&] { database->signIn(userOne()); });
  EXPECT_THAT(why, ::testing::HasSubstr("The cloud store folder cannot be made"));
  EXPECT_EQ(unavailableWhy([&] { await(database->set(DocPath("tasks", "a"), task("u1", "A"))); }), why);
  std::filesystem::remove(folder);
  database->signIn(userOne());
  await(database->set(DocPath("tasks", "a"), task("u1", "A")));
  EXPECT_TRUE(await(database->waitForPendingWrites(std::chrono::seconds(30))));
}

// A write that its document must exist keeps that through the store, and a queued write of a store
// made before the condition was kept (no precondition in its record) reads as one without it.
TEST_F(LocalStoreTests, AQueuedWriteKeepsWhetherItsDocumentMustExist) {
  QueuedWrite write;
  write.batchID = 1;
  write.kind = QueuedWrite::Kind::merge;
  write.path = DocPath("areas", "a1");
  write.fields = Map{{"index", 2}, {"userID", "u1"}};
  write.mask = {"index", "userID"};
  write.mustExist = true;
  EXPECT_EQ(LocalStore::decodeQueued(1, LocalStore::encodeQueued(write)), write);
  write.mustExist = false;
  const auto before = LocalStore::encodeQueued(write);
  EXPECT_FALSE(LocalStore::decodeQueued(1, before).mustExist);
  write.mustExist = true;
  EXPECT_NE(LocalStore::encodeQueued(write), before);
}

}  // namespace
