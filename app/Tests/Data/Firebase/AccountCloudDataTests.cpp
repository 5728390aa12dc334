#include <gtest/gtest.h>

#include <string>

#include "app/Sources/Data/Firebase/Authentication/AccountDataRemoval.hpp"
#include "app/Sources/Data/Firebase/Authentication/RecoveryCodeCheck.hpp"
#include "app/Sources/Data/Firebase/CloudPlatform.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TaskDocument.hpp"
#include "app/Tests/Data/Firebase/CloudClientTestSupport.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"
#include "platform/CloudTestServer/CloudTestState.hpp"

namespace Vorna::CloudTesting {
namespace {

using Platform::Cloud::Value;

struct AccountCloudData : CloudAccountFixture {
  CloudPlatform cloud() const { return CloudPlatform{auth, storage, database}; }

  Map owned(const std::string& owner, const std::string& title = "plain") const {
    return Map{{"userID", Value(owner)}, {"title", Value(title)}, {"isEncrypted", Value(false)}};
  }
  // A record whose title is sealed under `code`, as this program writes one.
  Map sealed(const std::string& code, const std::string& title = "Buy milk") const {
    return Map{{"userID", Value(uid)},
               {"title", Value(ZelCore::CryptoUtils::encryptString(title, code))},
               {"isEncrypted", Value(true)}};
  }
  bool stored(const std::string& collection, const std::string& id) const {
    return documents.document(DocPath(collection, id)).has_value();
  }
  bool check(const std::string& code) { return run(RecoveryCodeCheck::opensUserData(cloud(), uid, code)); }
};

// Every document of the user goes, in the owned collections and the per-user ones, with the files
// below the user's folder; nobody else's document or file is touched.
TEST_F(AccountCloudData, TheRemovalTakesTheUsersDocumentsAndFilesOnly) {
  for (const char* collection : {"tasks", "projects", "areas", "projectSections", "tags", "streaks", "dailyProgresses", "deletions", "users"}) {
    documents.putDocument(DocPath(collection, std::string(collection) + "-mine"), owned(uid));
    documents.putDocument(DocPath(collection, std::string(collection) + "-theirs"), owned("someone-else"));
  }
  for (const char* collection : {"usage", "aiMemories", "aiChats"}) {
    documents.putDocument(DocPath(collection, uid), owned(uid));
    documents.putDocument(DocPath(collection, "someone-else"), owned("someone-else"));
  }
  server.state().putObject("users/" + uid + "/attachments/T1/payslip.pdf", {.bytes = "pdf"});
  server.state().putObject("users/" + uid + "/avatar.png", {.bytes = "png"});
  server.state().putObject("users/someone-else/attachments/T9/notes.txt", {.bytes = "txt"});

  run(AccountDataRemoval::run(cloud(), uid));

  for (const char* collection : {"tasks", "projects", "areas", "projectSections", "tags", "streaks", "dailyProgresses", "deletions", "users"}) {
    SCOPED_TRACE(collection);
    EXPECT_FALSE(stored(collection, std::string(collection) + "-mine"));
    EXPECT_TRUE(stored(collection, std::string(collection) + "-theirs"));
  }
  for (const char* collection : {"usage", "aiMemories", "aiChats"}) {
    SCOPED_TRACE(collection);
    EXPECT_FALSE(stored(collection, uid));
    EXPECT_TRUE(stored(collection, "someone-else"));
  }
  EXPECT_EQ(server.state().objectPaths(), std::vector<std::string>{"users/someone-else/attachments/T9/notes.txt"});
}

TEST_F(AccountCloudData, TheRemovalOfflineThrowsAndKeepsEverything) {
  documents.putDocument(DocPath("tasks", "mine"), owned(uid));
  server.state().putObject("users/" + uid + "/a.bin", {.bytes = "a"});
  documents.failNext(Platform::CloudTest::CloudTestDatabase::Method::runQuery, Platform::Cloud::CloudError::Code::unavailable, 100);
  EXPECT_ANY_THROW(run(AccountDataRemoval::run(cloud(), uid)));
  EXPECT_TRUE(stored("tasks", "mine"));
  EXPECT_EQ(server.state().objectPaths().size(), 1u);
}

// The first encrypted record decides, in the order tasks, projects, areas, sections, tags.
TEST_F(AccountCloudData, ACodeIsRightOnlyWhenItOpensTheFirstSealedRecord) {
  EXPECT_TRUE(check("anything")) << "nothing sealed: any code is taken";
  documents.putDocument(DocPath("tasks", "plain"), owned(uid));
  EXPECT_TRUE(check("anything")) << "unsealed records decide nothing";

  documents.putDocument(DocPath("projects", "P1"), sealed(recoveryCode));
  EXPECT_TRUE(check(recoveryCode));
  EXPECT_FALSE(check("Wrong0Code0Of0Thirty0Two0Chars00"));

  // A sealed task comes first, even when a project opens with the other code.
  documents.putDocument(DocPath("tasks", "T1"), sealed("Other0Code0Of0Thirty0Two0Chars00"));
  EXPECT_TRUE(check("Other0Code0Of0Thirty0Two0Chars00"));
  EXPECT_FALSE(check(recoveryCode));

  // Someone else's sealed records are never read.
  documents.deleteDocument(DocPath("tasks", "T1"));
  auto theirs = sealed("Their0Code0Of0Thirty0Two0Chars00");
  theirs["userID"] = Value(std::string("someone-else"));
  documents.putDocument(DocPath("tasks", "T2"), theirs);
  EXPECT_TRUE(check(recoveryCode));
}

// Only the server's answer says there is no sealed record: a check the server cannot answer, on a
// computer whose cache holds nothing, fails with the read's error instead of taking any code; once
// the server answers, the sealed record decides.
TEST_F(AccountCloudData, ACheckTheServerCannotAnswerFailsInsteadOfTakingTheCode) {
  documents.putDocument(DocPath("tags", "G1"), sealed(recoveryCode));
  for (const auto code : {Platform::Cloud::CloudError::Code::unavailable, Platform::Cloud::CloudError::Code::deadlineExceeded}) {
    SCOPED_TRACE(static_cast<int>(code));
    documents.failNext(Platform::CloudTest::CloudTestDatabase::Method::runQuery, code, 100);
    EXPECT_THROW(check("Wrong0Code0Of0Thirty0Two0Chars00"), Platform::Cloud::CloudError);
    documents.failNext(Platform::CloudTest::CloudTestDatabase::Method::runQuery, code, 0);
  }
  EXPECT_FALSE(check("Wrong0Code0Of0Thirty0Two0Chars00"));
  EXPECT_TRUE(check(recoveryCode));
}

}  // namespace
}  // namespace Vorna::CloudTesting
