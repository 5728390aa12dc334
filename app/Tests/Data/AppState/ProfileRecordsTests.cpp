/*
 * Holds the profile records to their JSON form and their equality rules. A record first goes
 * through toJson and decode and must come back equal; then a bare object with only the required
 * keys must decode and encode to the same object, which means that absent optionals are left out
 * and not written as null. Damaged objects must throw JsonError instead of yielding a partly
 * filled record. The remaining tests cover AuthState equality and the limits and texts of
 * WorkspaceLimitError.
 */
#include <gtest/gtest.h>

#include "app/Sources/Data/Models/AuthState.hpp"
#include "app/Sources/Data/Models/CachedPersonProfile.hpp"
#include "app/Sources/Data/Models/Streak.hpp"
#include "app/Sources/Data/Models/UserInfo.hpp"
#include "app/Sources/Data/Models/WorkspaceLimitError.hpp"
#include "platform/Base/Json.hpp"

using Platform::Json;
using Platform::parseJson;
using Vorna::CachedPersonProfile;
using Vorna::Streak;
using Vorna::UserInfo;

TEST(UserInfo, roundTripsAndReadsAbsentOptionals) {
  // Every optional is filled in, so the key list below shows the complete stored form.
  const UserInfo full(std::map<std::string, bool>{{"early", true}}, 7, "a@b.c", false, "u1", Platform::Date(3.0), "nick", "code", "Ada");
  EXPECT_EQ(full.userID, "u1");
  const Json json = full.toJson();
  EXPECT_EQ(UserInfo::decode(json), full);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  // The round trip alone would still pass if a key were renamed in both directions. This list
  // fixes the stored names themselves.
  EXPECT_EQ(keys, (std::vector<std::string>{"badges", "completedTasks", "email", "hadChanges", "id", "memberSince",
                                            "nickname", "recoveryCode", "userID", "userName"}));

  const Json bare = parseJson(
      R"({"email":"","hadChanges":true,"id":"u","memberSince":0,"nickname":"","userID":"u","userName":""})");
  const UserInfo read = UserInfo::decode(bare);
  EXPECT_FALSE(read.badges);  // absent, not the blank record's empty map
  EXPECT_FALSE(read.completedTasks);
  EXPECT_FALSE(read.recoveryCode);
  EXPECT_EQ(read.toJson(), bare);
  EXPECT_EQ(UserInfo::blank().badges, (std::map<std::string, bool>{}));

  for (const char* key : {"email", "hadChanges", "id", "memberSince", "nickname", "userID", "userName"}) {
    SCOPED_TRACE(key);
    // Each pass starts from a fresh copy of bare, so exactly one required key is missing at a
    // time.
    Json missing = bare;
    missing.erase(key);
    EXPECT_THROW(UserInfo::decode(missing), Platform::JsonError);
  }
  Json mistyped = bare;
  // Optional means that the key may be absent. When it is present with the wrong type, decoding
  // must fail and not fall back to "no badges".
  mistyped["badges"] = Json{{"early", "yes"}};
  EXPECT_THROW(UserInfo::decode(mistyped), Platform::JsonError);
}

TEST(Streak, roundTripsAndRequiresItsCounts) {
  const Streak streak("s", 3, 9, Platform::Date(100.0), 2);
  EXPECT_EQ(Streak::decode(streak.toJson()), streak);
  const Json bare = parseJson(R"({"id":"s","currentCount":0,"bestCount":0,"threshold":1})");
  // The date is the one key that may be left out; the loop below shows that the other four are
  // required.
  EXPECT_FALSE(Streak::decode(bare).lastStreakDate);
  EXPECT_EQ(Streak::decode(bare).toJson(), bare);
  for (const char* key : {"id", "currentCount", "bestCount", "threshold"}) {
    SCOPED_TRACE(key);
    Json missing = bare;
    missing.erase(key);
    EXPECT_THROW(Streak::decode(missing), Platform::JsonError);
  }
  // Each call makes a new id, so two fresh streaks are never the same record. Code that needs a
  // stable id has to keep the value it got.
  EXPECT_NE(Streak::fresh().id, Streak::fresh().id);
}

TEST(AuthState, equalityTellsAbsentFromEmptyRecoveryCodes) {
  const UserInfo user({}, 0, "", true, "u", Platform::Date(0.0), "", std::nullopt, "");
  const Vorna::AuthState absent(Vorna::AuthenticationState::unauthenticated, "", "", "", std::nullopt, user);
  // Copied from absent so that the recovery code is the only difference: an optional that holds a
  // string, even an empty one, does not equal std::nullopt.
  Vorna::AuthState empty = absent;
  empty.recoveryCode = "";
  EXPECT_NE(absent, empty);
  const Vorna::AuthState signedOut = Vorna::AuthState::signedOut();
  EXPECT_EQ(signedOut.authenticationState, Vorna::AuthenticationState::unauthenticated);
  EXPECT_FALSE(signedOut.recoveryCode);
  Vorna::AuthState later = Vorna::AuthState::signedOut();
  // Equality reaches into the nested user, down to its dates, so a shift of one second is enough
  // to make two states differ.
  later.user.memberSince = later.user.memberSince.addingTimeInterval(1.0);
  EXPECT_NE(signedOut, later);  // member-since dates differ
}

TEST(CachedPersonProfile, roundTripsAndChecksTheAvatarAddress) {
  const CachedPersonProfile withAvatar("Ada", "ada@x.org", "https://x.org/a.png", Platform::Date(7.0));
  EXPECT_EQ(CachedPersonProfile::decode(withAvatar.toJson()), withAvatar);
  const Json bare = parseJson(R"({"displayName":"","email":"e","lastUpdated":1})");
  EXPECT_FALSE(CachedPersonProfile::decode(bare).remoteAvatarURL);
  EXPECT_EQ(CachedPersonProfile::decode(bare).toJson(), bare);
  // Only the time differs, so a profile that was refreshed without any other change still counts
  // as a different value.
  CachedPersonProfile other = withAvatar;
  other.lastUpdated = Platform::Date(8.0);
  EXPECT_NE(other, withAvatar);

  // Each object has one defect. The avatar may be absent, as in bare above, but an address that is
  // present must be a usable URL; a bad one is an error and is not dropped.
  const struct {
    const char* what;
    Json json;
  } failures[] = {
      {"avatar not a URL", parseJson(R"({"displayName":"","email":"e","lastUpdated":1,"remoteAvatarURL":"has space"})")},
      {"empty avatar", parseJson(R"({"displayName":"","email":"e","lastUpdated":1,"remoteAvatarURL":""})")},
      {"no e-mail", parseJson(R"({"displayName":"","lastUpdated":1})")},
      {"date as text", parseJson(R"({"displayName":"","email":"e","lastUpdated":"today"})")},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(CachedPersonProfile::decode(c.json), Platform::JsonError);
  }
}

TEST(WorkspaceLimitError, messagesCarryTheirLimits) {
  using Case = Vorna::WorkspaceLimitError::Case;
  const struct {
    Case limitCase;
    std::int64_t limit;
    const char* message;
  } cases[] = {
      {Case::maxTasksPerProjectReached, 500, "Projects can have up to 500 tasks."},
      {Case::maxProjectsPerAreaReached, 50, "Areas can have up to 50 projects."},
      {Case::maxAreasPerUserReached, 25, "You can create up to 25 areas."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The error is built from its case alone, so the number and the text both follow from it. The
    // rows check that they agree: 500 must come from limit() and also appear in the message.
    const Vorna::WorkspaceLimitError error(c.limitCase);
    EXPECT_EQ(error.limit(), c.limit);
    EXPECT_EQ(error.localizedMessage(), c.message);
    // Code that catches the error only as a std::exception sees the same text as the user.
    EXPECT_STREQ(error.what(), c.message);
    EXPECT_EQ(error, Vorna::WorkspaceLimitError(c.limitCase));
  }
}
