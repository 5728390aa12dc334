/*
 * Covers the stored JSON form of a chat thread and the joining of two copies of one thread. The
 * first half encodes and decodes threads, checking key order, defaults and the input that is
 * refused. The second half builds pairs of copies with the same thread id and joins them in both
 * directions, since the result must not depend on which computer does the joining. The dates are
 * small made-up numbers whose order alone matters: updatedAt says which copy is newer, and
 * clearedAt which content has been deleted.
 */
#include <gtest/gtest.h>

#include "app/Sources/Data/Models/AIChatThread.hpp"
#include "platform/Base/Json.hpp"

using Platform::Json;
using Platform::parseJson;
using Vorna::AIChatMessage;
using Vorna::AIChatThread;
using Vorna::MessageOrigin;

namespace {
constexpr const char* threadID = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
constexpr const char* messageID = "0E984725-C51C-4BF4-9960-E1C80E27ABA0";

// Puts the given text unparsed between the brackets of the messages array, so an empty string
// gives an empty list, and a malformed message reaches the decoder just as written.
Json threadWith(const std::string& extra) {
  return parseJson(std::string(R"({"id":")") + threadID + R"(","messages":[)" + extra + "]}");
}
}  // namespace

TEST(AIChatThread, roundTripsThroughItsJsonForm) {
  // The three messages cover an origin of user, no origin at all and followUp. The empty text of
  // the second must survive as well, since an answer starts out empty.
  const AIChatThread thread(
      *Platform::UUID::fromString(threadID),
      {AIChatMessage(*Platform::UUID::fromString(messageID), "Hi", true, Platform::Date(10.5), MessageOrigin::user),
       AIChatMessage(Platform::UUID(), "", false, Platform::Date(11.0), std::nullopt),
       AIChatMessage(Platform::UUID(), "Later?", false, Platform::Date(12.0), MessageOrigin::followUp)},
      "a summary", Platform::Date(1.0), Platform::Date(2.0));
  const Json json = thread.toJson();
  EXPECT_EQ(AIChatThread::decode(json), thread);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  // The comparison fixes the order of the keys as well as their names. It also shows that a thread
  // that was never cleared writes no key for that time.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "messages", "summary", "createdAt", "updatedAt"}));
  EXPECT_EQ(json["messages"][0]["origin"], "user");
  EXPECT_FALSE(json["messages"][1].contains("origin"));
  EXPECT_EQ(json["messages"][2]["origin"], "followUp");
}

TEST(AIChatThread, missingKeysReadTheirDefaults) {
  // Taken before decoding, so that the default createdAt can be checked to lie between this moment
  // and the one after.
  const Platform::Date before = Platform::Date::now();
  const AIChatThread bare = AIChatThread::decode(threadWith(""));
  EXPECT_TRUE(bare.messages.empty());
  EXPECT_FALSE(bare.summary);
  EXPECT_GE(bare.createdAt, before);
  EXPECT_LE(bare.createdAt, Platform::Date::now());
  EXPECT_EQ(bare.updatedAt, bare.createdAt);

  Json withCreated = threadWith("");
  withCreated["createdAt"] = 42.0;
  // An explicit null reads like a missing key, and the summary is then left out when the thread is
  // written again.
  withCreated["summary"] = nullptr;
  const AIChatThread created = AIChatThread::decode(withCreated);
  EXPECT_EQ(created.createdAt, Platform::Date(42.0));
  // Without its own key updatedAt follows createdAt, here 42, rather than the current time.
  EXPECT_EQ(created.updatedAt, Platform::Date(42.0));
  EXPECT_FALSE(created.summary);
  EXPECT_FALSE(created.toJson().contains("summary"));
}

TEST(AIChatThread, aFaultyMessageFailsTheWholeThread) {
  // The object is left open on purpose: each use adds an origin and the closing brace, so those
  // cases differ from a valid message in the origin alone.
  const std::string good = std::string(R"({"id":")") + messageID + R"(","text":"t","isFromUser":true,"date":1)";
  const struct {
    const char* what;
    Json json;
  } cases[] = {
      {"origin in another case", threadWith(good + R"(,"origin":"FollowUp"})")},
      {"unknown origin", threadWith(good + R"(,"origin":"system"})")},
      {"missing text", threadWith(std::string(R"({"id":")") + messageID + R"(","isFromUser":true,"date":1})")},
      {"isFromUser not a boolean", threadWith(std::string(R"({"id":")") + messageID + R"(","text":"t","isFromUser":1,"date":1})")},
      {"id not a UUID", threadWith(R"({"id":"nope","text":"t","isFromUser":true,"date":1})")},
      {"no messages", parseJson(std::string(R"({"id":")") + threadID + R"("})")},
      {"no id", parseJson(R"({"messages":[]})")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One bad message makes the decoder throw instead of skipping it, so a caller never gets a
    // thread with messages silently lost.
    EXPECT_THROW(AIChatThread::decode(c.json), Platform::JsonError);
  }
  // The same message with a null origin decodes, which shows that the failures above come from the
  // origin's value and not from the rest of the text.
  EXPECT_NO_THROW(AIChatThread::decode(threadWith(good + R"(,"origin":null})")));
}

TEST(AIChatThread, equalityComparesEveryFieldAndTheOrder) {
  const AIChatMessage a(Platform::UUID(), "a", true, Platform::Date(1.0), std::nullopt);
  AIChatMessage laterA = a;
  laterA.date = Platform::Date(2.0);
  EXPECT_NE(a, laterA);
  const AIChatMessage b(Platform::UUID(), "b", false, Platform::Date(1.0), MessageOrigin::assistant);
  const auto id = Platform::UUID();
  // Id, dates and messages are the same on both sides; the order of the messages is the one
  // difference.
  EXPECT_NE(AIChatThread(id, {a, b}, std::nullopt, Platform::Date(0.0), Platform::Date(0.0)),
            AIChatThread(id, {b, a}, std::nullopt, Platform::Date(0.0), Platform::Date(0.0)));
  EXPECT_EQ(Vorna::messageOriginFromRawValue("followUp"), MessageOrigin::followUp);
  // The match is case-sensitive, and an unknown value gives nullopt here, while decoding a thread
  // with such a value throws.
  EXPECT_EQ(Vorna::messageOriginFromRawValue("User"), std::nullopt);
}

namespace {

// A proposal message as its tool writes it: the block of `id` with `status`.
std::string proposalText(const Platform::UUID& id, const char* status) {
  // The tests compare whole texts, so the expected block is built by this same function, and a
  // join that altered even its spacing would fail.
  return std::string("```proposal\n{\"id\": \"") + id.uuidString() +
         "\", \"kind\": \"taskCreate\", \"status\": \"" + status + "\"}\n```";
}

// Both sides of a join get the same thread id and creation date, so they count as copies of one
// thread. Tests that need a summary or a clearing time set it afterwards.
AIChatThread threadOf(std::vector<AIChatMessage> messages, double updatedAt) {
  return AIChatThread(*Platform::UUID::fromString(threadID), std::move(messages), std::nullopt, Platform::Date(1.0),
                      Platform::Date(updatedAt));
}

}  // namespace

// A decision made on either computer holds in the join, whichever side is newer or joins first:
// a decided block wins over a pending one of the same proposal, and an accepted one over a
// rejected one (its change is written).
TEST(AIChatThread, aJoinKeepsTheDecisionOfEitherSide) {
  struct Row {
    const char* here;
    const char* there;
    const char* joined;
  };
  // The fourth row is the telling one: with rejected dated 20 and accepted dated 10, accepted
  // still wins, so the decision outranks the newer copy.
  const Row rows[] = {{"pending", "accepted", "accepted"},
                      {"accepted", "pending", "accepted"},
                      {"pending", "rejected", "rejected"},
                      {"rejected", "accepted", "accepted"},
                      {"pending", "pending", "pending"}};
  const auto id = *Platform::UUID::fromString(messageID);
  for (const auto& row : rows) {
    for (const bool hereNewer : {true, false}) {
      const auto here = threadOf({AIChatMessage(id, proposalText(id, row.here), false, Platform::Date(5), std::nullopt)},
                                 hereNewer ? 20 : 10);
      const auto there = threadOf(
          {AIChatMessage(id, proposalText(id, row.there), false, Platform::Date(5), std::nullopt)}, hereNewer ? 10 : 20);
      // Joining in both directions catches a rule that favours the side on which the method is
      // called. Five rows, two ages and two directions make twenty joins.
      for (const auto& joined : {here.joining(there), there.joining(here)}) {
        // Both copies hold the proposal under one message id, so the join must merge them into one
        // message. The assertion stops here on failure because the next line indexes the list.
        ASSERT_EQ(joined.messages.size(), 1u);
        EXPECT_EQ(joined.messages[0].text, proposalText(id, row.joined))
            << row.here << " here, " << row.there << " there, " << (hereNewer ? "here newer" : "there newer");
      }
    }
  }
}

// An answer heard while it was still streaming is replaced by its whole text, from either side.
TEST(AIChatThread, aJoinKeepsTheWholeOfAnAnswerHeardWhileItStreamed) {
  const auto id = *Platform::UUID::fromString(messageID);
  // The partial copy is given the later time, 20 against 10, so a join that simply took the newer
  // thread's message would keep the empty text and fail.
  const auto partial = threadOf({AIChatMessage(id, "", false, Platform::Date(5), std::nullopt)}, 20);
  const auto whole = threadOf({AIChatMessage(id, "The whole answer.", false, Platform::Date(5), std::nullopt)}, 10);
  EXPECT_EQ(partial.joining(whole).messages.at(0).text, "The whole answer.");
  EXPECT_EQ(whole.joining(partial).messages.at(0).text, "The whole answer.");
}

// A conversation deleted here keeps the time it was cleared: a copy from before the delete brings
// none of its messages or its summary back, and messages written after it on either side stay.
TEST(AIChatThread, aJoinTakesNothingDatedBeforeTheThreadWasCleared) {
  auto cleared = threadOf({AIChatMessage(Platform::UUID(), "after the delete", true, Platform::Date(31), std::nullopt)}, 31);
  cleared.clearedAt = Platform::Date(30);
  // With the clearing time at 30, the message dated 12 is dropped and the one dated 35 stays. This
  // copy has the later updatedAt, 40, so being newer does not bring deleted content back.
  auto old = threadOf({AIChatMessage(Platform::UUID(), "deleted", true, Platform::Date(12), std::nullopt),
                       AIChatMessage(Platform::UUID(), "sent elsewhere later", true, Platform::Date(35), std::nullopt)},
                      40);
  old.summary = "of the deleted conversation";
  for (const auto& joined : {cleared.joining(old), old.joining(cleared)}) {
    std::vector<std::string> texts;
    for (const auto& message : joined.messages) texts.push_back(message.text);
    // The order is part of the check: the messages dated 31 and 35 come out by date, whichever
    // side does the joining.
    EXPECT_EQ(texts, (std::vector<std::string>{"after the delete", "sent elsewhere later"}));
    EXPECT_FALSE(joined.summary) << "the deleted conversation's summary came back";
    EXPECT_EQ(joined.clearedAt, Platform::Date(30));
  }
  // The time survives the thread's file.
  EXPECT_EQ(AIChatThread::decode(cleared.toJson()), cleared);
}
