#include <gtest/gtest.h>

#include "app/Sources/Data/Firebase/FirestoreClients/RecoveryEscrow.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/UserInfoDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/UserInfoFirestoreClient.hpp"
#include "app/Sources/Data/Models/KeychainHelper.hpp"
#include "app/Tests/Data/Firebase/CloudClientTestSupport.hpp"
#include "core/Sources/Utils/CryptoUtils.hpp"

namespace Vorna::CloudTesting {
namespace {

using ZelCore::CryptoUtils;
using Platform::Cloud::Timestamp;

struct UserInfoClientTest : CloudAccountFixture {
  std::shared_ptr<UserInfoFirestoreClient> client = UserInfoFirestoreClient::live();

  Map profileDocument(std::optional<std::string> escrow) const {
    Map fields{{"email", email},     {"hadChanges", false},   {"id", uid},
               {"memberSince", Timestamp{800'000'000, 123'000}}, {"nickname", "ada"}, {"userID", uid},
               {"userName", "Ada Lovelace"}, {"completedTasks", std::int64_t{7}}};
    if (escrow) fields.emplace("recoveryCode", *escrow);
    return fields;
  }
  std::optional<std::string> authCode() const {
    const auto state = Platform::Shared{SharedKeys::authState}.value();
    return state ? state->recoveryCode : std::nullopt;
  }
  std::optional<std::string> keptCode() const {
    const auto bytes = keychain->read(KeychainHelper::recoveryCodeItemName(uid));
    return bytes ? std::optional(std::string(bytes->begin(), bytes->end())) : std::nullopt;
  }
};

// A golden profile document reads and writes back key for key: the timestamp stays a timestamp,
// the count an integer, the optional keys are left out when absent.
TEST(UserInfoDocumentFormat, GoldenDocumentPassesBothWays) {
  const Map golden{{"badges", Map{{"betaTester", true}, {"earlyBird", false}}},
                   {"completedTasks", std::int64_t{42}},
                   {"email", "ada@example.com"},
                   {"hadChanges", true},
                   {"id", "u1"},
                   {"memberSince", Timestamp{1'700'000'000, 250'000'000}},
                   {"nickname", "ada"},
                   {"recoveryCode", "c2VhbGVk"},
                   {"userID", "u1"},
                   {"userName", "Ada Lovelace"}};
  const auto info = UserInfoDocument::decode(golden);
  EXPECT_EQ(UserInfoDocument::encode(info), golden);

  Map sparse = golden;
  sparse.erase("badges");
  sparse.erase("completedTasks");
  sparse.erase("recoveryCode");
  const auto bare = UserInfoDocument::decode(sparse);
  EXPECT_FALSE(bare.badges || bare.completedTasks || bare.recoveryCode);
  EXPECT_EQ(UserInfoDocument::encode(bare), sparse);

  for (const char* required : {"email", "hadChanges", "id", "memberSince", "nickname", "userID", "userName"}) {
    Map missing = golden;
    missing.erase(required);
    EXPECT_THROW((void)UserInfoDocument::decode(missing), Platform::JsonError) << required;
  }
  Map mistyped = golden;
  mistyped["completedTasks"] = 42.0;  // a double is no count
  EXPECT_THROW((void)UserInfoDocument::decode(mistyped), Platform::JsonError);
}

// The escrow opens with the key kept in the keyring; without a key the keyring's code stands in.
TEST_F(UserInfoClientTest, FetchOpensTheEscrowOrFallsBackToTheKeptCode) {
  const struct {
    const char* name;
    bool hasKey;
    std::optional<std::string> escrow;  // sealed under `password` unless "other"
    std::optional<std::string> keptBefore;
    bool profile;
    std::optional<std::string> code;  // the returned profile's
    std::optional<std::string> keptAfter;
  } cases[] = {
      {"good escrow", true, "good", std::nullopt, true, recoveryCode, recoveryCode},
      {"escrow of another password", true, "other", "kept", true, std::nullopt, "kept"},
      {"key, no escrow", true, std::nullopt, std::nullopt, true, std::nullopt, std::nullopt},
      {"no key, kept code", false, "good", "kept", true, "kept", "kept"},
      {"no key, no code", false, "good", std::nullopt, false, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keychain->remove(uid);
    keychain->remove(KeychainHelper::recoveryCodeItemName(uid));
    publishSignIn("");
    if (c.hasKey) KeychainHelper::saveEscrowKey(CryptoUtils::symmetricKey(password), uid);
    if (c.keptBefore) KeychainHelper::saveRecoveryCode(*c.keptBefore, uid);
    std::optional<std::string> escrow;
    if (c.escrow) escrow = CryptoUtils::encryptString(recoveryCode, *c.escrow == "good" ? password : "another password");
    documents.putDocument(DocPath("users", uid), profileDocument(escrow));

    const auto profile = run(client->fetchUserInfo());
    ASSERT_EQ(profile.has_value(), c.profile);
    if (profile) {
      EXPECT_EQ(profile->recoveryCode, c.code);
      EXPECT_EQ(profile->completedTasks, 7);
      EXPECT_EQ(profile->memberSince, (Timestamp{800'000'000, 123'000}.date()));
    }
    EXPECT_EQ(keptCode(), c.keptAfter);
    EXPECT_EQ(authCode(), c.hasKey && c.code ? c.code : std::optional<std::string>(""));
  }
}

TEST_F(UserInfoClientTest, FetchReadsNothingWithoutAUserAndSkipsADocumentOfAnotherID) {
  Platform::LogRecorder logs;
  signOut();
  EXPECT_FALSE(run(client->fetchUserInfo()));
  EXPECT_TRUE(logged(logs, "Failed to fetch Firestore user info because the current user ID was missing"));

  publishSignIn(recoveryCode);
  EXPECT_FALSE(run(client->fetchUserInfo()));
  EXPECT_TRUE(logged(logs, "Failed to fetch Firestore user info because the document was missing"));

  // A document filed under another id never stands for the profile.
  auto stray = profileDocument(std::nullopt);
  stray["id"] = "someone-else";
  documents.putDocument(DocPath("users", uid), stray);
  KeychainHelper::saveRecoveryCode(recoveryCode, uid);
  EXPECT_FALSE(run(client->fetchUserInfo()));
}

// The upload seals the code under the escrow key and merges: without a key it leaves the escrow
// and the keys it does not carry as they were.
TEST_F(UserInfoClientTest, UploadSealsTheCodeAndMergesIntoTheDocument) {
  auto profile = UserInfo::blank();
  profile.id = profile.userID = "not-the-user";
  profile.email = email;
  profile.badges = std::map<std::string, bool>{{"betaTester", true}};
  KeychainHelper::saveEscrowKey(CryptoUtils::symmetricKey(password), uid);
  run(client->uploadUserInfo(profile));
  ASSERT_TRUE(run(database->waitForPendingWrites(10s)));
  const auto stored = documents.document(DocPath("users", uid));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->at("id"), Platform::Cloud::Value(uid));
  EXPECT_EQ(stored->at("userID"), Platform::Cloud::Value(uid));
  const auto sealed = *stored->at("recoveryCode").get<std::string>();
  EXPECT_NE(sealed, recoveryCode);
  EXPECT_EQ(CryptoUtils::decryptString(sealed, password), recoveryCode);  // what other devices open

  keychain->remove(uid);
  profile.badges.reset();
  profile.completedTasks.reset();
  profile.nickname = "countess";
  run(client->uploadUserInfo(profile));
  ASSERT_TRUE(run(database->waitForPendingWrites(10s)));
  const auto merged = documents.document(DocPath("users", uid));
  EXPECT_EQ(merged->at("nickname"), Platform::Cloud::Value("countess"));
  EXPECT_EQ(*merged->at("recoveryCode").get<std::string>(), sealed);
  EXPECT_TRUE(merged->contains("badges"));

  signOut();
  const int commits = documents.commitCalls();
  run(client->uploadUserInfo(profile));
  EXPECT_EQ(documents.commitCalls(), commits);
}

// The escrow a sign-in with the password leaves: salted and versioned, its cost beside it. An
// escrow of the older, unsalted form is sealed again in that form and the key kept opens it; an
// escrow already salted keeps its salt; without one, the next upload seals under a fresh salt. The
// keyring never holds the password nor its unsalted hash, and two accounts of one password get
// different escrows.
TEST_F(UserInfoClientTest, ASignInLeavesASaltedEscrowAndRewritesTheOlderForm) {
  const auto escrowOf = [this] {
    const auto stored = documents.document(DocPath("users", uid));
    return stored && stored->contains("recoveryCode") ? *stored->at("recoveryCode").get<std::string>() : std::string();
  };
  const std::string unsalted = CryptoUtils::encryptString(recoveryCode, password);
  const auto salted = RecoveryEscrow::fresh();
  const std::string alreadySalted = RecoveryEscrow::seal(recoveryCode, RecoveryEscrow::derive(password, salted));
  const struct {
    const char* name;
    std::optional<std::string> escrow;
    bool sameSalt;  // the escrow after the sign-in keeps the one before
  } cases[] = {
      {"the older form", unsalted, false},
      {"already salted", alreadySalted, true},
      {"no escrow", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keychain->remove(uid);
    keychain->remove(KeychainHelper::recoveryCodeItemName(uid));
    publishSignIn(recoveryCode);
    documents.putDocument(DocPath("users", uid), profileDocument(c.escrow));

    run(client->keepEscrowKey(password));
    ASSERT_TRUE(run(database->waitForPendingWrites(10s)));
    if (!c.escrow) {
      auto profile = UserInfo::blank();
      profile.email = email;
      run(client->uploadUserInfo(profile));
      ASSERT_TRUE(run(database->waitForPendingWrites(10s)));
    }
    const std::string escrow = escrowOf();
    EXPECT_TRUE(escrow.starts_with("2$scrypt$15$8$1$")) << escrow;
    const auto saltedAfter = RecoveryEscrow::saltedOf(escrow);
    ASSERT_TRUE(saltedAfter);
    EXPECT_EQ(*saltedAfter == salted, c.sameSalt);
    EXPECT_EQ(RecoveryEscrow::open(escrow, RecoveryEscrow::derive(password, *saltedAfter)), recoveryCode);
    EXPECT_THROW((void)RecoveryEscrow::open(escrow, RecoveryEscrow::unsalted(password)), std::exception);

    const auto item = keychain->read(uid);
    ASSERT_TRUE(item);
    const std::string kept(item->begin(), item->end());
    EXPECT_EQ(kept.find(password), std::string::npos);
    EXPECT_EQ(kept.find(CryptoUtils::sha256(password)), std::string::npos);
    // The kept key opens it: a later fetch without the password recovers the code.
    keychain->remove(KeychainHelper::recoveryCodeItemName(uid));
    const auto profile = run(client->fetchUserInfo());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->recoveryCode, recoveryCode);
  }
  EXPECT_NE(RecoveryEscrow::seal(recoveryCode, RecoveryEscrow::derive(password, RecoveryEscrow::fresh())),
            RecoveryEscrow::seal(recoveryCode, RecoveryEscrow::derive(password, RecoveryEscrow::fresh())));
}

// An escrow text from the document is outside input: a cost beyond what this program writes, a
// salt of another length or a broken header is refused before any derivation.
TEST(RecoveryEscrowForm, ACostOrSaltOutsideTheTakenRangeIsRefused) {
  const std::string salt = "AAAAAAAAAAAAAAAAAAAAAA==";
  for (const std::string& escrow : std::vector<std::string>{"2$scrypt$40$8$1$" + salt + "$x", "2$scrypt$15$1000$1$" + salt + "$x",
                                   "2$scrypt$15$8$64$" + salt + "$x", "2$scrypt$15$8$1$AAAA$x", "2$scrypt$15$8$1",
                                   "2$scrypt$9$8$1$" + salt + "$x", "2$scrypt$-1$8$1$" + salt + "$x"}) {
    SCOPED_TRACE(escrow);
    EXPECT_THROW((void)RecoveryEscrow::saltedOf(escrow), std::invalid_argument);
    EXPECT_FALSE(RecoveryEscrow::kept(escrow));
  }
  EXPECT_FALSE(RecoveryEscrow::saltedOf(CryptoUtils::encryptString(recoveryCode, password)));
  const auto key = RecoveryEscrow::derive(password, RecoveryEscrow::fresh());
  EXPECT_EQ(RecoveryEscrow::kept(RecoveryEscrow::keep(key)), key);
  const auto older = RecoveryEscrow::unsalted(password);
  EXPECT_EQ(RecoveryEscrow::kept(RecoveryEscrow::keep(older)), older);
}

// Another device's profile change reaches the store and "userInfo", without its recovery code
// (the code is never stored or published); this device's own pending write does not come back
// through the listener.
TEST_F(UserInfoClientTest, ListenerAppliesAnotherDevicesProfile) {
  auto registration = run(client->startListening());
  ASSERT_TRUE(registration);
  auto remote = profileDocument("sealed-escrow");
  remote["nickname"] = "from-the-laptop";
  documents.putDocument(DocPath("users", uid), remote);
  EXPECT_TRUE(eventually([] { return Platform::Shared{SharedKeys::userInfo}.value().nickname == "from-the-laptop"; }));
  EXPECT_EQ(Platform::Shared{SharedKeys::userInfo}.value().recoveryCode, std::nullopt);

  signOut();
  EXPECT_FALSE(run(client->startListening()));
}

TEST_F(UserInfoClientTest, ServiceKeyIsCopiedOnceIntoTheAssistantsItem) {
  Platform::LogRecorder logs;
  run(client->fetchAIServiceKey());
  EXPECT_TRUE(logged(logs, "Failed to fetch the OpenAI API key because the Firestore document was missing"));
  EXPECT_FALSE(keychain->read("openAiKey"));

  documents.putDocument(DocPath("apiKeys", "assistant"), Map{{"id", "openAiKey"}, {"key", "sk-fake"}});
  run(client->fetchAIServiceKey());
  const auto stored = keychain->read("openAiKey");
  ASSERT_TRUE(stored);
  EXPECT_EQ(std::string(stored->begin(), stored->end()), "sk-fake");

  documents.putDocument(DocPath("apiKeys", "assistant"), Map{{"id", "openAiKey"}, {"key", "sk-newer"}});
  run(client->fetchAIServiceKey());  // the item holds a key: no read, nothing replaced
  const auto kept = keychain->read("openAiKey");
  EXPECT_EQ(std::string(kept->begin(), kept->end()), "sk-fake");
}

}  // namespace
}  // namespace Vorna::CloudTesting
