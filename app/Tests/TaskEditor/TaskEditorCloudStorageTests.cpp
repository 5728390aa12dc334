/*
 * Follows one file from the editor's import to a sealed object in a fake cloud, back through the
 * attachment transfer, and on to its deletion. The fixture signs a user in at the fake and places
 * the live storage client, the cloud services and the account in the process-wide dependency
 * values, so the editor runs its real upload path. Because replies arrive on other threads while
 * effects run on the fixture's loop, drive() and settle() keep that loop turning until the work
 * ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/Sources/Data/Firebase/CloudPlatform.hpp"
#include "app/Sources/Data/Firebase/Storage/StorageClient.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/Models/WarningKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "app/Sources/TaskEditor/AttachmentTransfer.hpp"
#include "app/Sources/TaskEditor/TaskEditorFeature.hpp"
#include "app/Tests/TaskEditor/TaskEditorTestSupport.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"
#include "platform/Cloud/Auth.hpp"
#include "platform/Cloud/CloudConfiguration.hpp"
#include "platform/Cloud/Storage.hpp"
#include "platform/CloudTestServer/CloudTestServer.hpp"
#include "platform/CloudTestServer/CloudTestState.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Http/HttpClient.hpp"
#include "platform/Keychain/InMemoryKeychain.hpp"

namespace {

namespace fs = std::filesystem;
using F = Vorna::TaskEditorFeature;
using State = F::State;

// One code for both directions: the account hands it to the app for sealing, and the test opens
// the stored object with it.
constexpr const char* code = "correct horse battery staple";

// Stands for the signed-in account. `user` is empty until the fixture's constructor fills in the
// id the fake gave at sign-in; the object's path is built from that id, so both must agree.
struct SignedIn final : Vorna::FirebaseAuthClient {
  std::string user;
  Platform::Async<std::optional<std::string>> currentUserID() const override { co_return user; }
  Platform::Async<std::optional<std::string>> recoveryCode() const override { co_return std::string(code); }
};

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The editor's import against the cloud fake's identity and file storage, through the live
// storage client, and the way back through the attachment transfer.
struct TaskEditorCloudStorage : Vorna::Testing::TaskEditorTest {
  // Declared before the clients that talk to it, so it is destroyed after the fixture has let go
  // of them.
  Platform::CloudTestServer server;
  std::shared_ptr<Platform::HttpClient> http = std::make_shared<Platform::HttpClient>();
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  std::shared_ptr<Platform::Cloud::Auth> cloudAuth;
  std::shared_ptr<Platform::Cloud::Storage> files;
  std::shared_ptr<SignedIn> account = std::make_shared<SignedIn>();
  fs::path picked = fs::path(home.path()) / "picked";

  TaskEditorCloudStorage() {
    Platform::Cloud::CloudConfiguration configuration;
    configuration.apiKey = "vorna-fake-cloud";
    configuration.projectID = "vorna-fake-cloud";
    // Sign-in, token and storage requests all go to the one fake server.
    configuration.authURL = configuration.tokenURL = configuration.storageURL = server.baseURL();
    configuration.storageBucket = "vorna-fake-cloud";
    cloudAuth = Platform::Cloud::Auth::make({configuration, http, std::make_shared<Platform::InMemoryKeychain>(), clock});
    // The user has to exist before the sign-in below, and the sign-in has to finish before its id
    // can be copied into the account.
    server.state().addUser("ada@example.com", "analytical-engine");
    account->user = drive(cloudAuth->signIn("ada@example.com", "analytical-engine")).user.uid;
    files = std::make_shared<Platform::Cloud::Storage>(Platform::Cloud::Storage::Options{configuration, http, cloudAuth, clock});
    // Starts from the current defaults and replaces three entries, so whatever else was set there
    // stays in force. The result has to be installed before a test makes its store.
    auto values = Platform::DependencyValues::processDefault();
    values.set<Vorna::CloudPlatformKey>(
        std::make_shared<const Vorna::CloudPlatform>(Vorna::CloudPlatform{cloudAuth, files, nullptr, nullptr}));
    values.set<Vorna::StorageClientKey>(Vorna::StorageClient::live());
    values.set<Vorna::FirebaseAuthClientKey>(account);
    Platform::DependencyValues::setProcessDefault(values);
    fs::create_directories(picked);
  }

  // Runs `op` on the fixture's loop, which also runs the pools here, until it ends: the replies of
  // the fake arrive on other threads, so the loop is driven until then.
  template <class T>
  T drive(Platform::Async<T> op) {
    auto handle = Platform::spawn(loop.executor(), std::move(op));
    // Shared with the finish callback, so the flag still exists if the operation ends after this
    // function has given up waiting.
    auto finished = std::make_shared<std::atomic<bool>>(false);
    handle.onFinish([finished] { *finished = true; });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!*finished && std::chrono::steady_clock::now() < end) {
      // Sleeps only when the loop had nothing to run, which avoids spinning while a reply is on
      // its way without slowing down queued work.
      if (loop.runUntilIdle() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One more pass for work that was queued as the operation ended.
    loop.runUntilIdle();
    return handle.resultNow();
  }

  // Runs the editor's effects until the upload has ended (its requests finish on other threads).
  void settle(Platform::Store<F>& store) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The loop runs before the flag is first read, so effects queued by the send get their turn
    // before "not uploading" is taken to mean finished. After 20 seconds the test fails instead of
    // hanging.
    do {
      loop.runUntilIdle();
      if (!store.state().isUploadingAttachment) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < end);
    ADD_FAILURE() << "the upload did not end";
  }
};

// An imported file's object holds the sealed bytes and both custom keys; the record's address is
// the storage's download address, from which the transfer downloads and previews the opened
// file; an address of another host is refused; deleting the task's attachments removes the object.
TEST_F(TaskEditorCloudStorage, AnImportedFileGoesUpSealedAndComesBackOpen) {
  const std::string plain = "minutes of the planning meeting";
  {
    // The inner block closes the stream, so the bytes are on disk before the editor reads the
    // file.
    std::ofstream out(picked / "minutes.txt", std::ios::binary);
    out << plain;
  }
  // The database and the editor's state start from the same task; the attachment is later read
  // back from the stored one, not from the editor.
  seed(makeTask("T1"));
  auto store = Platform::makeStore<F>(State(makeTask("T1")));
  store.send(F::ImportAttachmentFile{(picked / "minutes.txt").string()});
  settle(store);
  const auto banner = Platform::Shared(Vorna::SharedKeys::warning).value();
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->title, "Upload successful");

  const auto task = stored("T1");
  ASSERT_TRUE(task);
  ASSERT_EQ(task->attachments.size(), 1u);
  const auto attachment = task->attachments[0];
  // Built from the user, task and attachment ids by the app's own function, so the test looks
  // where the upload put the object.
  const auto path = *Vorna::StorageClient::attachmentPath(account->user, "T1", attachment.id);
  const auto object = server.state().object(path);
  ASSERT_TRUE(object);
  EXPECT_NE(object->bytes, plain);
  const std::vector<std::uint8_t> sealed(object->bytes.begin(), object->bytes.end());
  // Differing from the plain text wouldn't prove much by itself; opening the bytes with the
  // account's code shows they were sealed with it.
  const auto opened = ZelCore::CryptoUtils::decryptData(sealed, code);
  EXPECT_EQ(std::string(opened.begin(), opened.end()), plain);
  EXPECT_EQ(object->metadata.at("x-kobrant-encrypted"), "true");
  EXPECT_EQ(object->metadata.at("x-kobrant-filename"), "minutes.txt");
  // The recorded address is compared with one newly asked of the storage for the same path.
  EXPECT_EQ(attachment.url, drive(files->downloadURL(path)));

  Vorna::AttachmentTransfer transfer(
      {.downloadsFolder = fs::path(home.path()) / "Downloads", .cacheFolder = fs::path(home.path()) / "cache"});
  const auto saved = drive(transfer.download(attachment, {}));
  EXPECT_EQ(saved.filename(), "minutes.txt");
  EXPECT_EQ(read(saved), plain);
  EXPECT_EQ(read(drive(transfer.preview(attachment))), plain);

  auto elsewhere = attachment;
  // The path has the form of a storage download address and only the host is foreign, so the
  // refusal must rest on more than the shape of the path.
  elsewhere.url = "http://127.0.0.2:9/v0/b/vorna-fake-cloud/o/x?alt=media";
  try {
    (void)drive(transfer.download(elsewhere, {}));
    ADD_FAILURE() << "another host's address was fetched";
  } catch (const Vorna::AttachmentTransferError& error) {
    EXPECT_EQ(error.kind(), Vorna::AttachmentTransferError::Case::unsupportedAddress);
  }

  drive(Platform::Dependency<Vorna::DataManagerKey>{}().taskDB->deleteTaskAttachments("T1"));
  // The object was asserted to exist earlier, so its absence here is the work of the deletion.
  EXPECT_FALSE(server.state().object(path));
}

}  // namespace
