/*
 * Drives the storage client over HTTP against a fake cloud server and checks both sides: what the
 * client returns and what the server stored or was asked. A test usually arranges the server's
 * state or plans a fault first, makes its calls through `run` or `storageError`, then reads back
 * error kinds, request counts and the waits noted by the test clock. Counts and waits build up
 * within a test, so the order of calls matters to the expected numbers. The fixture is built anew
 * for each test, with a user already signed in.
 */
#include "platform/Log/Logger.hpp"
#include "platform/Tests/Cloud/CloudTestSupport.hpp"

namespace Platform::Testing {
namespace {

using namespace std::chrono_literals;
using Cloud::StorageError;
using Kind = StorageError::Kind;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Sent with an upload and expected back unchanged, both in the client's answer and in the server's
// copy. The file name has a comma and spaces, so splitting or trimming the value would show.
const std::map<std::string, std::string> attachmentKeys{{"x-kobrant-encrypted", "true"},
                                                        {"x-kobrant-filename", "Plan, draft 2.pdf"}};

// Members are initialised in the order they are declared: `auth` has to exist before the storage
// client is built on it and before ada signs in through it.
struct StorageAgainstFake : CloudFixture {
  std::shared_ptr<Cloud::Auth> auth = makeAuth();
  std::shared_ptr<Cloud::Storage> storage = makeStorage(auth);
  Cloud::User ada = signInAda(*auth);

  // Builds a path in the signed-in user's own folder. Uploading to another user's folder is
  // refused, as a later test checks.
  std::string adaPath(std::string_view rest) const { return "users/" + ada.uid + "/" + std::string(rest); }
  std::string uploadPath() const { return "/v0/b/vorna-fake-cloud/o"; }
};

TEST_F(StorageAgainstFake, AnUploadKeepsItsTypeAndKeysAndItsAddressNeedsOnlyItsToken) {
  // The length is given because the text holds a zero byte: without it the string would end after
  // 21 of its 28 bytes. The line break and dashes resemble a multipart delimiter and have to
  // survive the multipart upload.
  const std::string bytes("%PDF-1.7\r\n--boundary?\0binary", 28);
  const auto object = run(storage->upload(adaPath("attachments/a b/plan.pdf"), bytes, "application/pdf", attachmentKeys));
  EXPECT_EQ(object.name, adaPath("attachments/a b/plan.pdf"));
  EXPECT_EQ(object.contentType, "application/pdf");
  EXPECT_EQ(object.size, static_cast<std::int64_t>(bytes.size()));
  EXPECT_EQ(object.metadata, attachmentKeys);
  ASSERT_EQ(object.downloadTokens.size(), 1u);
  const auto stored = server.state().object(adaPath("attachments/a b/plan.pdf"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->bytes, bytes);
  EXPECT_EQ(stored->metadata, attachmentKeys);
  const auto upload = server.http().lastRequest();
  EXPECT_EQ(upload->header("X-Goog-Upload-Protocol"), "multipart");
  // `rfind` at position 0 tests for a prefix. A missing header becomes an empty string and fails
  // the check instead of throwing.
  EXPECT_EQ(upload->header("Authorization").value_or("").rfind("Firebase ", 0), 0u);
  EXPECT_NE(upload->target.find("users%2F"), std::string::npos);  // the path encoded whole

  const std::string url = run(storage->downloadURL(adaPath("attachments/a b/plan.pdf")));
  // The address asked for by path equals the one built from the upload's own answer.
  EXPECT_EQ(url, storage->downloadURL(object));
  EXPECT_TRUE(storage->isDownloadURL(url));
  const auto fetched = run(http->send(HttpRequest::get(url)));  // no Authorization
  EXPECT_EQ(fetched.status, 200);
  EXPECT_EQ(fetched.body, bytes);
  // Keeps everything up to and including `token=`, which is six characters long, and swaps the
  // token alone, so the 403 can come from nothing else in the address.
  const std::string wrongToken = url.substr(0, url.rfind("token=") + 6) + "not-the-token";
  EXPECT_EQ(run(http->send(HttpRequest::get(wrongToken))).status, 403);
}

TEST_F(StorageAgainstFake, DownloadAddressesAreOnlyThisStoragesOwn) {
  const std::string base = server.baseURL();
  const std::string port = std::to_string(server.http().port());
  // The scheme may be in capitals, but the host has to match as written: `localhost` is refused
  // although it usually means the same machine. The bucket ending in `-2` guards against a plain
  // prefix comparison.
  const std::pair<std::string, bool> cases[] = {
      {base + "/v0/b/vorna-fake-cloud/o/users%2Fu%2Fa.bin?alt=media&token=t", true},
      {"HTTP://127.0.0.1:" + port + "/v0/b/vorna-fake-cloud/o/a.bin?alt=media", true},
      {"http://localhost:" + port + "/v0/b/vorna-fake-cloud/o/a.bin?alt=media", false},   // other host
      {"https://127.0.0.1:" + port + "/v0/b/vorna-fake-cloud/o/a.bin?alt=media", false},  // other scheme
      {"http://127.0.0.1:1/v0/b/vorna-fake-cloud/o/a.bin?alt=media", false},              // other port
      {"http://files.example.com/v0/b/vorna-fake-cloud/o/a.bin?alt=media", false},        // http to a real host
      {base + "/v0/b/another-bucket/o/a.bin?alt=media", false},                          // other bucket
      {base + "/v0/b/vorna-fake-cloud/o/", false},                                       // no object
      {base + "/v0/b/vorna-fake-cloud-2/o/a.bin", false},
      {"", false},
      {"not a url", false},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(storage->isDownloadURL(url), expected) << url;
}

TEST_F(StorageAgainstFake, BadPathsAreRefusedBeforeAnyRequest) {
  // Drops whatever was sent while the fixture was set up, since the last check expects no requests
  // at all.
  server.http().clearRequests();
  // The literal is split because `\x01b` would be read as one hex escape that takes in the letter
  // b.
  const std::string controls = std::string("users/a\x01") + "b";
  for (const std::string path : {"", "users//a", "users/./a", "users/../a", "users/a/", "/users/a", controls.c_str(),
                                 "users/a\x7f"}) {
    const auto error = storageError(storage->upload(path, "x", "text/plain"));
    ASSERT_TRUE(error) << path;
    EXPECT_EQ(error->kind(), Kind::invalidPath) << path;
    EXPECT_EQ(storageError(storage->remove(path))->kind(), Kind::invalidPath) << path;
  }
  EXPECT_THAT(server.requests(), IsEmpty());
}

TEST_F(StorageAgainstFake, DeletingAMissingObjectIsNotFoundUnlessALostAnswerDeletedIt) {
  // With no fault planned, a missing object is reported to the caller as an error.
  EXPECT_EQ(storageError(storage->remove(adaPath("gone.bin")))->kind(), Kind::notFound);
  run(storage->upload(adaPath("kept.bin"), "x", "application/octet-stream"));
  run(storage->remove(adaPath("kept.bin")));
  EXPECT_FALSE(server.state().object(adaPath("kept.bin")));
  // The first answer is lost and the object is gone by the retry: done, as asked.
  server.state().fault("/v0/b/vorna-fake-cloud/o/" + adaPath("lost.bin"), CloudTestFault::networkDrop());
  // lost.bin was not uploaded in this test, so there is nothing to delete on the retry, just as
  // with gone.bin above. After a dropped first attempt that counts as success.
  run(storage->remove(adaPath("lost.bin")));
  // One wait of a second shows there was a single retry, and that the plain notFound above was not
  // retried.
  EXPECT_THAT(clock->sleeps(), ElementsAre(Duration(1s)));
}

TEST_F(StorageAgainstFake, AnExpiredTokenIsRefreshedOnceAndTheRequestRetriedOnce) {
  // The upload is refused, the token is refreshed and the upload is sent again: one token request
  // and two uploads.
  server.state().expireIDTokens();
  run(storage->upload(adaPath("a.bin"), "x", "application/octet-stream"));
  EXPECT_EQ(server.requestCount("/v1/token"), 1u);
  EXPECT_EQ(server.requestCount(uploadPath()), 2u);
  // A token the service keeps refusing: one refresh, one retry, then the caller hears it.
  server.state().fault(uploadPath(), CloudTestFault::withStatus(401), 3);
  EXPECT_EQ(storageError(storage->upload(adaPath("b.bin"), "x", "text/plain"))->kind(), Kind::unauthenticated);
  // The counts are running totals: one more refresh makes 2, and two more uploads make 4. Three
  // refusals were planned and two were used, so the client gave up by itself.
  EXPECT_EQ(server.requestCount("/v1/token"), 2u);
  EXPECT_EQ(server.requestCount(uploadPath()), 4u);
}

TEST_F(StorageAgainstFake, OutagesAreRetriedTwiceAndRefusalsAreTheirOwnErrors) {
  server.state().fault(uploadPath(), CloudTestFault::withStatus(503));
  run(storage->upload(adaPath("a.bin"), "x", "text/plain"));
  EXPECT_THAT(clock->sleeps(), ElementsAre(Duration(1s)));
  // Three faults cover the first attempt and both retries. A further retry would have succeeded,
  // so the server error shows the client stops after two.
  server.state().fault(uploadPath(), CloudTestFault::withStatus(503), 3);
  const auto outage = storageError(storage->upload(adaPath("a.bin"), "x", "text/plain"));
  EXPECT_EQ(outage->kind(), Kind::server);
  EXPECT_EQ(outage->status(), 503);

  EXPECT_EQ(storageError(storage->upload("users/someone-else/a.bin", "x", "text/plain"))->kind(), Kind::permissionDenied);
  // One byte over the fake's own limit, read from its options so that the test follows a changed
  // limit.
  const std::string tooLarge(server.state().options().maxObjectBytes + 1, 'x');
  EXPECT_EQ(storageError(storage->upload(adaPath("big.bin"), tooLarge, "text/plain"))->kind(), Kind::tooLarge);
  // Comes last because the calls above need a signed-in user. a.bin was stored earlier in this
  // test, so the error is about the sign-in and not about a missing object.
  auth->signOut();
  EXPECT_EQ(storageError(storage->metadata(adaPath("a.bin")))->kind(), Kind::unauthenticated);
}

TEST_F(StorageAgainstFake, AListingWalksAPrefixPageByPage) {
  for (const char* name : {"a.bin", "b.bin", "c.bin", "folder/d.bin", "folder/e.bin"}) {
    run(storage->upload(adaPath(std::string("attachments/") + name), "x", "text/plain"));
  }
  // Belongs to another user and must not turn up in the listing.
  server.state().putObject("users/other/attachments/z.bin", {});
  std::vector<std::string> items;
  std::vector<std::string> prefixes;
  std::optional<std::string> page;
  int pages = 0;
  do {
    // An unset `page` asks for the first page; after that the token from each answer asks for the
    // next. The loop's cap of ten keeps a token that does not run out from hanging the test.
    const auto listing = run(storage->list(adaPath("attachments/"), page, 2));
    items.insert(items.end(), listing.items.begin(), listing.items.end());
    prefixes.insert(prefixes.end(), listing.prefixes.begin(), listing.prefixes.end());
    page = listing.nextPageToken;
    ++pages;
  } while (page && pages < 10);
  // Three files and one folder make four entries, which is two pages of two. Listing the folder's
  // two files one by one would give five entries and a third page.
  EXPECT_EQ(pages, 2);
  EXPECT_THAT(items, ElementsAre(adaPath("attachments/a.bin"), adaPath("attachments/b.bin"), adaPath("attachments/c.bin")));
  EXPECT_THAT(prefixes, ElementsAre(adaPath("attachments/folder/")));
}

}  // namespace
}  // namespace Platform::Testing
