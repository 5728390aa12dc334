#include <gtest/gtest.h>

#include "app/Sources/Data/Firebase/FirestoreClients/AIChatDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/AIChatFirestoreClient.hpp"
#include "app/Sources/Data/Models/AssistantKeys.hpp"
#include "app/Tests/Data/Firebase/CloudClientTestSupport.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"

namespace Vorna::CloudTesting {
namespace {

using Platform::Cloud::Array;
using Platform::Cloud::Timestamp;

TEST(AIChatDocumentFormat, GoldenDocumentPassesBothWays) {
  const Map golden{{"id", "u1"},
                   {"userID", "u1"},
                   {"messages", Array{Map{{"id", "6F9619FF-8B86-D011-B42D-00CF4FC964FF"},
                                          {"text", "c2VhbGVk"},
                                          {"isFromUser", true},
                                          {"date", Timestamp{1'700'000'000, 0}},
                                          {"origin", "user"},
                                          {"isEncrypted", true}}}},
                   {"summary", "c2VhbGVk"},
                   {"createdAt", Timestamp{1'699'000'000, 0}},
                   {"updatedAt", Timestamp{1'700'000'000, 0}},
                   {"isEncrypted", true}};
  EXPECT_EQ(AIChatDocument::decode(golden).encode(), golden);
  Map bare = golden;
  bare.erase("summary");
  EXPECT_EQ(AIChatDocument::decode(bare).encode(), bare);
  bare.erase("isEncrypted");
  EXPECT_THROW((void)AIChatDocument::decode(bare), Platform::JsonError);
}

AIChatThread threadOf(int messages, std::size_t length, double updatedAt, std::optional<std::string> summary) {
  std::vector<AIChatMessage> list;
  for (int i = 0; i < messages; ++i) {
    list.emplace_back(Platform::UUID(), std::to_string(i) + std::string(length, 'x'), i % 2 == 0,
                      Platform::Date(700'000'000 + i), MessageOrigin::assistant);
  }
  return AIChatThread(Platform::UUID(), std::move(list), std::move(summary), Platform::Date(700'000'000),
                      Platform::Date(updatedAt));
}

struct ChatClientTest : CloudAccountFixture {
  std::shared_ptr<AIChatFirestoreClient> client = AIChatFirestoreClient::live();
  std::shared_ptr<AIChatFirestoreClient> laptopClient = AIChatFirestoreClient::live();
  std::shared_ptr<Platform::Cloud::Database> laptop;
  void SetUp() override {
    CloudAccountFixture::SetUp();
    laptop = openDatabase("laptop");
  }
  void saveOnLaptop(const AIChatThread& thread) {
    const Platform::DependencyScope other(valuesFor(laptop));
    run(laptopClient->saveThread(thread));
    ASSERT_TRUE(run(laptop->waitForPendingWrites(10s)));
  }
  static AIChatThread local() { return Platform::Shared{SharedKeys::aiChatThread}.value(); }
};

// A newer thread of another device replaces the local one; a cleared one stays cleared (its
// summary deleted from the document); an older one never replaces a later local change.
TEST_F(ChatClientTest, ThreadsConvergeByTheirDates) {
  auto registration = run(client->startListening());
  ASSERT_TRUE(registration);
  saveOnLaptop(threadOf(3, 10, 900'000'000, "three messages"));
  EXPECT_TRUE(eventually([] { return local().messages.size() == 3 && local().summary == "three messages"; }));

  auto cleared = threadOf(0, 0, 900'000'100, std::nullopt);  // cleared on the laptop
  cleared.clearedAt = cleared.updatedAt;
  saveOnLaptop(cleared);
  EXPECT_TRUE(eventually([] { return local().messages.empty() && !local().summary; }));
  EXPECT_FALSE(documents.document(DocPath("aiChats", uid))->contains("summary"));

  // A later change here, on the thread that took in the laptop's delete.
  Platform::Shared{SharedKeys::aiChatThread}.withLock([](AIChatThread& thread) {
    const auto cleared = thread.clearedAt;
    thread = threadOf(1, 5, 950'000'000, "later here");
    thread.clearedAt = cleared;
  });
  saveOnLaptop(threadOf(4, 5, 900'000'200, "older"));
  settle(*database);
  run(client->syncThread());
  EXPECT_EQ(local().summary, "later here");
}

// A thread too long for one document goes up without its oldest messages; the local one keeps them.
TEST_F(ChatClientTest, LongThreadUploadsItsNewestMessages) {
  const auto thread = threadOf(40, 40'000, 800'000'000, std::nullopt);
  Platform::Shared{SharedKeys::aiChatThread}.withLock([&](AIChatThread& value) { value = thread; });
  run(client->saveThread(thread));
  ASSERT_TRUE(run(database->waitForPendingWrites(10s)));
  const auto stored = AIChatDocument::decode(*documents.document(DocPath("aiChats", uid)));
  ASSERT_LT(stored.messages.size(), 40u);
  ASSERT_FALSE(stored.messages.empty());
  EXPECT_EQ(ZelCore::CryptoUtils::decryptString(stored.messages.back().text, recoveryCode), thread.messages.back().text);
  EXPECT_EQ(local().messages.size(), 40u);
}


// A computer that has never had a conversation: its default thread takes the account's from the
// cloud, and a message sent before that copy arrives joins it instead of replacing it.
TEST_F(ChatClientTest, AFreshDefaultThreadNeverOutranksTheAccountsConversation) {
  const double yesterday = Platform::Date::now().timeIntervalSinceReferenceDate() - 86'400;
  const auto remote = threadOf(3, 10, yesterday, "three messages");
  saveOnLaptop(remote);

  Platform::Shared{SharedKeys::aiChatThread}.set(AIChatThread::empty());
  run(client->syncThread());
  EXPECT_EQ(local().messages.size(), 3u) << "the default thread kept over yesterday's conversation";
  EXPECT_EQ(local().summary, "three messages");

  // Another new computer, whose first message goes up before it has heard of the conversation.
  auto fresh = AIChatThread::empty();
  fresh.messages.emplace_back(Platform::UUID(), "hello from the new computer", true, Platform::Date::now(),
                              MessageOrigin::user);
  fresh.updatedAt = Platform::Date::now();
  Platform::Shared{SharedKeys::aiChatThread}.set(fresh);
  const auto newComputer = AIChatFirestoreClient::live();
  run(newComputer->saveThread(fresh));
  ASSERT_TRUE(run(database->waitForPendingWrites(10s)));
  auto stored = AIChatDocument::decode(*documents.document(DocPath("aiChats", uid)));
  stored.decryptFields(recoveryCode);
  ASSERT_EQ(stored.messages.size(), 4u) << "the account's conversation replaced by one message";
  EXPECT_EQ(stored.messages.front().text, remote.messages.front().text);
  EXPECT_EQ(stored.messages.back().text, "hello from the new computer");
  EXPECT_EQ(stored.summary, "three messages");
  EXPECT_EQ(local().messages.size(), 4u) << "the local thread shows what went up";

  // Once received, a change here (a cleared conversation) replaces the cloud's copy.
  auto cleared = local();
  cleared.messages.clear();
  cleared.summary.reset();
  cleared.updatedAt = Platform::Date::now().addingTimeInterval(1);
  cleared.clearedAt = cleared.updatedAt;
  Platform::Shared{SharedKeys::aiChatThread}.set(cleared);
  run(newComputer->saveThread(cleared));
  ASSERT_TRUE(run(database->waitForPendingWrites(10s)));
  EXPECT_TRUE(AIChatDocument::decode(*documents.document(DocPath("aiChats", uid))).messages.empty());
}

AIChatDocument storedDocument(CloudAccountFixture& fixture) {
  auto stored = AIChatDocument::decode(*fixture.documents.document(DocPath("aiChats", fixture.uid)));
  stored.decryptFields(recoveryCode);
  return stored;
}

// The laptop's exchange reaches the cloud dated before a later change here (its clock behind):
// heard here and older, it is still joined at the next save, not written over.
TEST_F(ChatClientTest, AnOlderCopyHeardLateIsJoinedAtTheNextSave) {
  saveOnLaptop(threadOf(2, 5, 900'000'000, std::nullopt));
  Platform::Shared{SharedKeys::aiChatThread}.set(threadOf(1, 5, 950'000'000, "here"));
  run(client->syncThread());
  run(client->saveThread(local()));
  ASSERT_TRUE(run(database->waitForPendingWrites(10s)));
  EXPECT_EQ(storedDocument(*this).messages.size(), 3u) << "the laptop's exchange was written over";
  EXPECT_EQ(local().messages.size(), 3u);
  EXPECT_EQ(local().summary, "here");
}

// A conversation deleted here before this computer heard the laptop's last copy of it: the save
// joins that copy but takes nothing dated before the delete, so the conversation stays deleted.
TEST_F(ChatClientTest, ADeleteMadeBeforeTheOtherComputersLastCopyWasHeardHolds) {
  saveOnLaptop(threadOf(3, 10, 900'000'000, "three messages"));
  auto cleared = threadOf(0, 0, 950'000'000, std::nullopt);
  cleared.clearedAt = cleared.updatedAt;
  Platform::Shared{SharedKeys::aiChatThread}.set(cleared);
  run(client->saveThread(cleared));
  ASSERT_TRUE(run(database->waitForPendingWrites(10s)));
  const auto stored = storedDocument(*this);
  EXPECT_TRUE(stored.messages.empty()) << "the deleted conversation came back from the laptop's copy";
  EXPECT_FALSE(stored.summary);
  EXPECT_TRUE(local().messages.empty());
  EXPECT_FALSE(local().summary);
}

// Two saves that cross: the laptop's, written after this computer's, lacks this computer's
// message. Hearing it, this computer joins it and saves again, so the cloud ends with both.
TEST_F(ChatClientTest, ASaveWrittenOverByACrossingOneGoesUpAgainWhenHeard) {
  auto registration = run(client->startListening());
  ASSERT_TRUE(registration);
  auto here = threadOf(1, 5, 950'000'000, std::nullopt);
  Platform::Shared{SharedKeys::aiChatThread}.set(here);
  run(client->saveThread(here));
  ASSERT_TRUE(run(database->waitForPendingWrites(10s)));
  // The laptop's copy, as a save that read the cloud before this computer's arrived writes it.
  const auto laptopThread = threadOf(2, 5, 960'000'000, std::nullopt);
  auto document = AIChatDocument::of(laptopThread, uid);
  document.encryptFields(recoveryCode);
  {
    const Platform::DependencyScope other(valuesFor(laptop));
    run(laptop->set(DocPath("aiChats", uid), document.encode(), {.merge = true}));
    ASSERT_TRUE(run(laptop->waitForPendingWrites(10s)));
  }
  EXPECT_TRUE(eventually([&] { return storedDocument(*this).messages.size() == 3u; }))
      << "this computer's message stayed lost from the cloud";
  EXPECT_EQ(local().messages.size(), 3u);
}

}  // namespace
}  // namespace Vorna::CloudTesting
