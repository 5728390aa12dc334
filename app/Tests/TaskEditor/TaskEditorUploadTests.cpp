/*
 * Runs attachment imports through an editor store and checks what reached the storage fake, the
 * stored task and the warning banner. The fixture puts its own storage and sign-in fakes into the
 * process defaults, and the store made by importFile picks them up, so a test sets up files and
 * account before it imports. Each import gets a new task, whose ID stays in taskID for the checks
 * that follow. Uploads pile up in the fake from one import to the next, so the tests that loop
 * over rows clear them first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/Sources/Data/Models/GoogleServiceInfo.hpp"
#include "app/Sources/Data/Firebase/Storage/StorageClient.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/TaskEditor/TaskEditorFeature.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestSupport.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"
#include "platform/Feature/Store.hpp"

namespace {

using Vorna::Testing::berlinTime;
using ZelCore::TaskDo;
using F = Vorna::TaskEditorFeature;
using State = F::State;

// One recorded uploadObject call, kept whole so that tests can compare the bytes as well as the
// path and metadata.
struct Upload {
  std::string path;
  std::vector<std::uint8_t> bytes;
  std::string contentType;
  Vorna::StorageClient::Metadata metadata;
};

// Storage that keeps what it is given; the download URL can be made to fail.
struct KeepingStorage final : Vorna::StorageClient {
  // Mutable because the client's methods are const. The lock guards the two lists during calls;
  // the tests read them without it, once importFile has run the loop until idle.
  mutable std::mutex mutex;
  mutable std::vector<Upload> uploads;
  mutable std::vector<std::string> deletions;
  // Lets the upload itself succeed and fails the step after it, which leaves an uploaded object
  // behind to clean up.
  bool failURL = false;

  Platform::Async<void> deleteObject(std::string path) const override {
    const std::lock_guard lock(mutex);
    deletions.push_back(std::move(path));
    co_return;
  }
  Platform::Async<void> uploadObject(std::string path, std::vector<std::uint8_t> bytes, std::string contentType,
                                     Metadata metadata) const override {
    const std::lock_guard lock(mutex);
    uploads.push_back({std::move(path), std::move(bytes), std::move(contentType), std::move(metadata)});
    co_return;
  }
  Platform::Async<std::string> downloadURL(std::string path) const override {
    if (failURL) throw std::runtime_error("no URL");
    co_return "https://files.test/" + path;
  }
};

// Sign-in whose answers a test changes between imports: no user means signed out, and a recovery
// code makes the upload sealed.
struct SignedIn final : Vorna::FirebaseAuthClient {
  std::optional<std::string> user = "U";
  std::optional<std::string> code;
  Platform::Async<std::optional<std::string>> currentUserID() const override { co_return user; }
  Platform::Async<std::optional<std::string>> recoveryCode() const override { co_return code; }
};

struct TaskEditorUploads : Vorna::Testing::TaskEditorTest {
  std::shared_ptr<KeepingStorage> files = std::make_shared<KeepingStorage>();
  std::shared_ptr<SignedIn> account = std::make_shared<SignedIn>();
  std::filesystem::path folder = std::filesystem::path(home.path()) / "picked";

  TaskEditorUploads() {
    std::filesystem::create_directories(folder);
    // The base constructor has already installed its fakes. Copying those defaults, replacing two
    // entries and setting the result back keeps the others in place.
    auto values = Platform::DependencyValues::processDefault();
    values.set<Vorna::StorageClientKey>(files);
    values.set<Vorna::FirebaseAuthClientKey>(account);
    Platform::DependencyValues::setProcessDefault(values);
  }

  // Creates or overwrites the file with `size` copies of `fill`. The stream closes on return, so
  // the bytes are written out before an import opens the path.
  std::string writeFile(const std::string& name, std::size_t size, std::uint8_t fill = 0x41) {
    const auto path = folder / name;
    std::ofstream out(path, std::ios::binary);
    const std::vector<char> bytes(size, static_cast<char>(fill));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  // The first import of a test uses T1, the second T2; T0 is only the value before any import.
  int imports = 0;
  std::string taskID = "T0";

  // Imports the file into a newly stored task (`taskID`); the editor store after the upload ended.
  Platform::Store<F> importFile(const std::string& path) {
    taskID = "T" + std::to_string(++imports);
    seed(makeTask(taskID));
    // A banner left by an earlier import could satisfy the caller's check, so it goes first.
    Platform::Shared(Vorna::SharedKeys::warning).set(std::nullopt);
    auto store = Platform::makeStore<F>(State(makeTask(taskID)));
    store.send(F::ImportAttachmentFile{path});
    // The flag is up as soon as send returns, before the loop runs. Running until idle ends the
    // import, whether it succeeded or not, and the flag must then be down.
    EXPECT_TRUE(store.state().isUploadingAttachment);
    loop.runUntilIdle();
    EXPECT_FALSE(store.state().isUploadingAttachment);
    return store;
  }
  std::optional<Vorna::Warning> banner() { return Platform::Shared(Vorna::SharedKeys::warning).value(); }
};

TEST_F(TaskEditorUploads, FilesUpToFiveMebibytesAreUploadedAndLargerOnesRefused) {
  struct Row {
    std::string name;
    std::size_t size;
    bool accepted;
  };
  // The limit is inclusive: 5 * 1,024 * 1,024 = 5,242,880 bytes pass and one more is refused. An
  // empty file is a valid upload.
  const Row rows[] = {
      {"exactly-5-MiB.bin", 5'242'880, true},
      {"one-byte-more.bin", 5'242'881, false},
      {"empty.bin", 0, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    files->uploads.clear();
    auto store = importFile(writeFile(row.name, row.size));
    ASSERT_EQ(files->uploads.size(), row.accepted ? 1u : 0u);
    ASSERT_TRUE(banner());
    if (!row.accepted) {
      EXPECT_EQ(banner()->title, "File too large (max 5 MB)");
      EXPECT_TRUE(stored(taskID)->attachments.empty());
      continue;
    }
    const auto attachments = stored(taskID)->attachments;
    ASSERT_EQ(attachments.size(), 1u);
    EXPECT_EQ(attachments[0].fileSize, static_cast<std::int64_t>(row.size));  // the true size
    // The open editor must hold the same list that was saved to the database.
    EXPECT_EQ(store.state().task.attachments, attachments);
  }
}

// A pipe reports no size, so only the bytes read decide: the limit still holds and the true size is kept.
TEST_F(TaskEditorUploads, AFileWithoutAReportedSizeIsMeasuredByReading) {
  struct Row {
    std::string name;
    std::size_t size;
    bool accepted;
  };
  // The large pipe carries 5,246,977 bytes, 4,097 over the limit.
  const Row rows[] = {
      {"small-pipe", 1'000, true},
      {"large-pipe", 5'242'881 + 4'096, false},
  };
  // By default SIGPIPE would end the whole test process. Ignored, it turns into a failed write
  // that ends the writer's loop.
  std::signal(SIGPIPE, SIG_IGN);  // the importer stops reading a pipe that is too large
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    files->uploads.clear();
    const auto path = (folder / row.name).string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // importFile keeps this thread busy until the import ends, and the import needs someone to
    // fill the pipe meanwhile. `path` is captured by reference, which holds because the thread is
    // joined before the row ends.
    std::thread writer([&path, size = row.size] {
      // Gives up after 30 seconds, so that join does not wait forever on an import that never
      // opens the pipe.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      int fd = -1;
      while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
        // With O_NONBLOCK the open returns at once when there is no reader, where a blocking open
        // would hang past the deadline. The flag is taken off afterwards, so that write waits on a
        // full pipe instead of failing.
        fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);  // fails until the importer opens it
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (fd < 0) return;
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      const std::vector<char> bytes(size, 'P');
      std::size_t written = 0;
      while (written < bytes.size()) {
        // A write may take only part of the buffer, so `written` marks where the next one goes on.
        const auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
      }
      ::close(fd);
    });
    auto store = importFile(path);
    writer.join();
    ASSERT_EQ(files->uploads.size(), row.accepted ? 1u : 0u);
    ASSERT_TRUE(banner());
    if (!row.accepted) {
      EXPECT_EQ(banner()->title, "File too large (max 5 MB)");
      EXPECT_TRUE(stored(taskID)->attachments.empty());
      continue;
    }
    ASSERT_EQ(stored(taskID)->attachments.size(), 1u);
    EXPECT_EQ(stored(taskID)->attachments[0].fileSize, static_cast<std::int64_t>(row.size));
    EXPECT_EQ(files->uploads[0].bytes.size(), row.size);
  }
}

TEST_F(TaskEditorUploads, SealedAndPlainUploadsCarryTheirMarkers) {
  struct Row {
    std::string name;
    std::optional<std::string> code;
    std::string marker;
    std::string bannerTitle;
  };
  const Row rows[] = {
      {"with a recovery code", "correct horse", "true", "Upload successful"},
      {"without one", std::nullopt, "false", "Uploaded without encryption"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    files->uploads.clear();
    account->code = row.code;
    // 0x61 is the letter "a", so the file holds 64 bytes of plain text, rebuilt below for
    // comparison.
    const auto path = writeFile("notes.txt", 64, 0x61);
    importFile(path);
    ASSERT_EQ(files->uploads.size(), 1u);
    const Upload& upload = files->uploads[0];
    const auto saved = stored(taskID);
    ASSERT_EQ(saved->attachments.size(), 1u);
    const auto& attachment = saved->attachments[0];
    // The object is named by the attachment's ID, not by the file; the first row gives
    // users/U/tasks/T1/attachments/ and that ID. The file name travels in the metadata.
    EXPECT_EQ(upload.path, "users/U/tasks/" + taskID + "/attachments/" + attachment.id);
    EXPECT_EQ(upload.metadata, (Vorna::StorageClient::Metadata{{"x-kobrant-encrypted", row.marker},
                                                               {"x-kobrant-filename", "notes.txt"}}));
    // Describes the picked file, even when the bytes sent are sealed.
    EXPECT_EQ(upload.contentType, "text/plain");
    EXPECT_EQ(attachment.kind, ZelCore::AttachmentKind::file);
    EXPECT_EQ(attachment.url, "https://files.test/" + upload.path);
    const std::vector<std::uint8_t> plain(64, 0x61);
    if (row.code) {
      // Different bytes alone would not prove a usable seal, so they must also decrypt to the
      // original with the same code.
      EXPECT_NE(upload.bytes, plain);
      EXPECT_EQ(ZelCore::CryptoUtils::decryptData(upload.bytes, *row.code), plain);
    } else {
      EXPECT_EQ(upload.bytes, plain);
    }
    ASSERT_TRUE(banner());
    EXPECT_EQ(banner()->title, row.bannerTitle);
  }
}

// The object is stored before the URL request fails, so nothing would point at it. The import has
// to delete that very path and leave the task without an attachment.
TEST_F(TaskEditorUploads, AnUploadThatCannotBeRecordedIsDeletedAgain) {
  files->failURL = true;
  importFile(writeFile("a.bin", 10));
  ASSERT_EQ(files->uploads.size(), 1u);
  EXPECT_THAT(files->deletions, testing::ElementsAre(files->uploads[0].path));
  EXPECT_TRUE(stored(taskID)->attachments.empty());
  ASSERT_TRUE(banner());
  EXPECT_EQ(banner()->title, "Upload failed");
}

TEST_F(TaskEditorUploads, RefusedReadsSignInsAndTheLiveStorage) {
  importFile((folder / "missing.bin").string());
  EXPECT_EQ(banner()->title, "Cannot read file");

  account->user.reset();
  importFile(writeFile("b.bin", 10));
  EXPECT_EQ(banner()->title, "Not signed in");
  // The list is not cleared in this test, so this covers both imports above: neither reached the
  // storage.
  EXPECT_TRUE(files->uploads.empty());

  // The user comes back first, or the next import would stop at the sign-in again before it
  // reached the live storage.
  account->user = "U";
  auto values = Platform::DependencyValues::processDefault();
  values.set<Vorna::StorageClientKey>(Vorna::StorageClient::live());
  Platform::DependencyValues::setProcessDefault(values);
  importFile(writeFile("c.bin", 10));
  ASSERT_TRUE(banner());
  EXPECT_EQ(banner()->title, "Upload failed");
  // The reason the live storage gives for failing must reach the user as the banner's description.
  EXPECT_EQ(banner()->description, Vorna::GoogleServiceInfo::current().configurationProblem());
  EXPECT_TRUE(stored(taskID)->attachments.empty());
}

}  // namespace
