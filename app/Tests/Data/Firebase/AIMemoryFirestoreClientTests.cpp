/*
 * Checks the stored form of the assistant's memory text and its travel between two databases of
 * one account. The format test only encodes and decodes; the other saves through the laptop's
 * database while a listener on the first carries the text into the shared value that memoryText
 * reads. Its steps build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include "app/Sources/Data/Firebase/FirestoreClients/AIMemoryDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/AIMemoryFirestoreClient.hpp"
#include "app/Sources/Data/Models/AssistantKeys.hpp"
#include "app/Tests/Data/Firebase/CloudClientTestSupport.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"

namespace Vorna::CloudTesting {
namespace {

using Platform::Cloud::Timestamp;

TEST(AIMemoryDocumentFormat, GoldenDocumentPassesBothWays) {
  const Map golden{{"id", "u1"},
                   {"userID", "u1"},
                   {"content", "c2VhbGVk"},
                   {"createdAt", Timestamp{1'700'000'000, 0}},
                   {"updatedAt", Timestamp{1'700'000'000, 0}},
                   {"isEncrypted", true}};
  EXPECT_EQ(AIMemoryDocument::decode(golden).encode(), golden);
  Map missing = golden;
  // A document without its creation date is refused with an error, not filled in with a default.
  missing.erase("createdAt");
  EXPECT_THROW((void)AIMemoryDocument::decode(missing), Platform::JsonError);
}

std::string memoryText() { return Platform::Shared{SharedKeys::aiStaticUserMemory}.value(); }

// The memory saved on another device reaches this device's text; a removed document leaves it;
// the save seals the text and leaves one document for the user.
TEST_F(CloudAccountFixture, MemoryConvergesAndARemovalKeepsTheText) {
  const auto client = AIMemoryFirestoreClient::live();
  auto registration = run(client->startListening());
  ASSERT_TRUE(registration);
  const auto laptop = openDatabase("laptop");
  {
    // Until this block ends, the same client saves through the laptop's database.
    const Platform::DependencyScope other(valuesFor(laptop));
    // Belongs to the same user but under an id other than uid, so the save has a second document
    // to remove.
    documents.putDocument(DocPath("aiMemories", "stray"),
                          AIMemoryDocument{"stray", uid, "old", Platform::Date(1), Platform::Date(1), false}.encode());
    run(client->saveMemory("Prefers mornings for deep work."));
    ASSERT_TRUE(run(laptop->waitForPendingWrites(10s)));
  }
  EXPECT_TRUE(eventually([] { return memoryText() == "Prefers mornings for deep work."; }));
  const auto stored = documents.document(DocPath("aiMemories", uid));
  ASSERT_TRUE(stored);
  EXPECT_EQ(ZelCore::CryptoUtils::decryptString(*stored->at("content").get<std::string>(), recoveryCode),
            "Prefers mornings for deep work.");
  EXPECT_FALSE(documents.document(DocPath("aiMemories", "stray")));

  documents.deleteDocument(DocPath("aiMemories", uid));
  // Lets the deletion reach the listener first; otherwise the next check could pass merely because
  // nothing had arrived yet.
  settle(*database);
  EXPECT_EQ(memoryText(), "Prefers mornings for deep work.");
  EXPECT_FALSE(run(client->fetchMemory()));

  // The document is already deleted here, so its absence after the save shows that nothing was
  // sent.
  setCloudSync(false);
  EXPECT_FALSE(run(client->startListening()));
  run(client->saveMemory("not sent"));
  EXPECT_FALSE(documents.document(DocPath("aiMemories", uid)));
}

}  // namespace
}  // namespace Vorna::CloudTesting
