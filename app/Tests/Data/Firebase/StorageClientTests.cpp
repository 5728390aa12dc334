#include <gtest/gtest.h>

#include "app/Sources/Data/Firebase/Storage/StorageClient.hpp"
#include "app/Tests/Data/Firebase/CloudClientTestSupport.hpp"
#include "platform/Cloud/StorageError.hpp"

namespace Vorna::CloudTesting {
namespace {

// Attachments through the live client on the fake's file storage: the object holds the bytes and
// the custom keys, its address is the layer's download address, and a deleted object is gone (a
// second delete reports it missing, unchanged).
TEST_F(CloudAccountFixture, StorageClientUploadsAddressesAndDeletesAttachments) {
  const auto client = StorageClient::live();
  const std::vector<std::uint8_t> bytes{0x25, 0x50, 0x44, 0x46, 0x00, 0xff};
  run(client->uploadAttachment(uid, "T1", "A1", bytes, "application/pdf",
                               {{"encrypted", "true"}, {"originalName", "plan.pdf"}}));
  const auto path = *StorageClient::attachmentPath(uid, "T1", "A1");
  const auto object = server.state().object(path);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->bytes, std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(object->contentType, "application/pdf");
  EXPECT_EQ(object->metadata.at("encrypted"), "true");
  EXPECT_EQ(object->metadata.at("originalName"), "plan.pdf");

  const auto url = run(client->attachmentDownloadURL(uid, "T1", "A1"));
  EXPECT_TRUE(storage->isDownloadURL(url));
  EXPECT_FALSE(storage->isDownloadURL("https://elsewhere.example/v0/b/vorna-fake-cloud/o/x?alt=media"));

  run(client->deleteAttachment(uid, "T1", "A1"));
  EXPECT_FALSE(server.state().object(path));
  EXPECT_THROW(run(client->deleteAttachment(uid, "T1", "A1")), Platform::Cloud::StorageError);
  // Another user's folder is refused by the service, an unsafe id before any request.
  EXPECT_THROW(run(client->deleteAttachment("someone-else", "T1", "A1")), Platform::Cloud::StorageError);
  EXPECT_THROW(run(client->deleteAttachment(uid, "../T1", "A1")), std::exception);
}

}  // namespace
}  // namespace Vorna::CloudTesting
