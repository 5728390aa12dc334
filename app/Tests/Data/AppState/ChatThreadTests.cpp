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

Json threadWith(const std::string& extra) {
  return parseJson(std::string(R"({"id":")") + threadID + R"(","messages":[)" + extra + "]}");
}
}  // namespace

TEST(AIChatThread, roundTripsThroughItsJsonForm) {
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
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "messages", "summary", "createdAt", "updatedAt"}));
  EXPECT_EQ(json["messages"][0]["origin"], "user");
  EXPECT_FALSE(json["messages"][1].contains("origin"));
  EXPECT_EQ(json["messages"][2]["origin"], "followUp");
}

TEST(AIChatThread, missingKeysReadTheirDefaults) {
  const Platform::Date before = Platform::Date::now();
  const AIChatThread bare = AIChatThread::decode(threadWith(""));
  EXPECT_TRUE(bare.messages.empty());
  EXPECT_FALSE(bare.summary);
  EXPECT_GE(bare.createdAt, before);
  EXPECT_LE(bare.createdAt, Platform::Date::now());
  EXPECT_EQ(bare.updatedAt, bare.createdAt);

  Json withCreated = threadWith("");
  withCreated["createdAt"] = 42.0;
  withCreated["summary"] = nullptr;
  const AIChatThread created = AIChatThread::decode(withCreated);
  EXPECT_EQ(created.createdAt, Platform::Date(42.0));
  EXPECT_EQ(created.updatedAt, Platform::Date(42.0));
  EXPECT_FALSE(created.summary);
  EXPECT_FALSE(created.toJson().contains("summary"));
}

TEST(AIChatThread, aFaultyMessageFailsTheWholeThread) {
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
    EXPECT_THROW(AIChatThread::decode(c.json), Platform::JsonError);
  }
  EXPECT_NO_THROW(AIChatThread::decode(threadWith(good + R"(,"origin":null})")));
}

TEST(AIChatThread, equalityComparesEveryFieldAndTheOrder) {
  const AIChatMessage a(Platform::UUID(), "a", true, Platform::Date(1.0), std::nullopt);
  AIChatMessage laterA = a;
  laterA.date = Platform::Date(2.0);
  EXPECT_NE(a, laterA);
  const AIChatMessage b(Platform::UUID(), "b", false, Platform::Date(1.0), MessageOrigin::assistant);
  const auto id = Platform::UUID();
  EXPECT_NE(AIChatThread(id, {a, b}, std::nullopt, Platform::Date(0.0), Platform::Date(0.0)),
            AIChatThread(id, {b, a}, std::nullopt, Platform::Date(0.0), Platform::Date(0.0)));
  EXPECT_EQ(Vorna::messageOriginFromRawValue("followUp"), MessageOrigin::followUp);
  EXPECT_EQ(Vorna::messageOriginFromRawValue("User"), std::nullopt);
}
