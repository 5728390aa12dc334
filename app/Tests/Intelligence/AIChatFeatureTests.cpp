/*
 * Drives the chat feature through a test store and checks the state and actions that come out of
 * sending, streaming, failures, tool activity, deletion and appearance. A closure given to send or
 * receive writes the state expected after that action; without one the state must stay as it was.
 * Sending adds the user's message and an empty answer, whose id the later chunks carry, and a
 * finish action ends the typing state. Failure reasons, day filtering and tool labels are checked
 * by calling plain functions without a store. Fixture values such as chunks, failure and keychain
 * are set before makeStore is called.
 */
#include "app/Tests/Intelligence/AIChatTestSupport.hpp"

#include "app/Sources/Data/Models/KeychainHelper.hpp"
#include "app/Sources/Data/Models/AssistantServiceError.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutorErrors.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Feature/RunUntilEnded.hpp"
#include "platform/Http/HttpError.hpp"

namespace Vorna::ChatTesting {
namespace {

using F = AIChatFeature;
using Platform::UUID;

// Puts n in the last byte and zeros in the other fifteen, so uuid(1) equals the second id the test
// generator hands out. The cast keeps the low eight bits, so n should stay within 0 to 255 to be
// distinct.
UUID uuid(int n) { return UUID(UUID::Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(n)}); }

AIChatMessage user(UUID id, std::string text) { return AIChatMessage(id, std::move(text), true, ChatFeatureTest::now, std::nullopt); }
// The origin is empty unless given, which is how messages look after a send has cleared the
// origins.
AIChatMessage assistant(UUID id, std::string text, std::optional<MessageOrigin> origin = std::nullopt) {
  return AIChatMessage(id, std::move(text), false, ChatFeatureTest::now, origin);
}

class AIChatFeatureTest : public ChatFeatureTest {};

TEST_F(AIChatFeatureTest, editingAndQuickPromptsOnlyFillTheInputAndBlankInputSendsNothing) {
  auto store = makeStore();
  store.send(F::InputChanged{"Plan my day"}, [](auto& s) { s.inputText = "Plan my day"; });
  store.send(F::QuickPromptTapped{"Find focus time"}, [](auto& s) { s.inputText = "Find focus time"; });
  // Spaces, a newline and a tab count as blank. The send after this changes no state, so the blank
  // text stays in the field until ClearInput removes it.
  store.send(F::InputChanged{" \n\t "}, [](auto& s) { s.inputText = " \n\t "; });
  store.send(F::SendTapped{});
  store.send(F::ClearInput{}, [](auto& s) { s.inputText.clear(); });
  EXPECT_TRUE(chat.asked.empty());
}

TEST_F(AIChatFeatureTest, aSentMessageStreamsItsAnswerIntoThePlaceholder) {
  // The seeded message has an origin, while the list expected after the send holds it without one:
  // sending clears origins on the messages already there.
  setMessages({assistant(uuid(90), "Good morning.", MessageOrigin::followUp)});
  chat.chunks = {"Hello ", "there. "};
  auto store = makeStore();
  store.send(F::InputChanged{"  hi  \n"}, [](auto& s) { s.inputText = "  hi  \n"; });
  const auto userID = uuid(0);   // the first two ids of the test generator
  const auto answerID = uuid(1);
  // All of this happens in the send itself, before any chunk arrives. The message is stored
  // trimmed, \"hi\" from \"  hi  \\n\", and the empty answer goes in at index 2, where the chunks
  // below append to it.
  store.send(F::SendTapped{}, [&](auto& s) {
    s.inputText.clear();
    s.isTyping = true;
    s.activity = "Thinking\u2026";
    s.thread.withLock([&](AIChatThread& t) {
      t.messages = {assistant(uuid(90), "Good morning."), user(userID, "hi"), assistant(answerID, "")};
    });
  });
  store.receive(F::StreamingChunk{answerID, "Hello "},
                [&](auto& s) { s.thread.withLock([&](AIChatThread& t) { t.messages[2].text = "Hello "; }); });
  store.receive(F::StreamingChunk{answerID, "there. "},
                [&](auto& s) { s.thread.withLock([&](AIChatThread& t) { t.messages[2].text = "Hello there. "; }); });
  store.receive(F::StreamingFinished{answerID}, [](auto& s) {
    s.isTyping = false;
    s.activity.reset();
  });
  // The saves are read after the store has finished, and the last one must hold the whole answer,
  // not the empty placeholder or the first chunk.
  store.finish();
  ASSERT_EQ(chat.asked.size(), 1U);
  // The service is asked with the trimmed text and the id of the stored thread.
  EXPECT_EQ(chat.asked[0], std::make_pair(threadID, std::string("hi")));
  EXPECT_GE(cloud->count(), 1U);
  EXPECT_EQ(cloud->saved.back().messages.back().text, "Hello there. ");
}

TEST_F(AIChatFeatureTest, aFailedAnswerSaysWhyAfterWhatHadArrived) {
  chat.chunks = {"Part "};
  // The fake sends its chunk first and then fails, so the answer is already partly filled when the
  // error arrives.
  chat.failure = std::make_exception_ptr(OpenAIServiceError(401, "OpenAI error"));
  auto store = makeStore();
  store.send(F::InputChanged{"hi"}, [](auto& s) { s.inputText = "hi"; });
  store.send(F::SendTapped{}, [&](auto& s) {
    s.inputText.clear();
    s.isTyping = true;
    s.activity = "Thinking\u2026";
    s.thread.withLock([&](AIChatThread& t) { t.messages = {user(uuid(0), "hi"), assistant(uuid(1), "")}; });
  });
  store.receive(F::StreamingChunk{uuid(1), "Part "},
                [&](auto& s) { s.thread.withLock([&](AIChatThread& t) { t.messages[1].text = "Part "; }); });
  // A failure has no action of its own: it comes as one more chunk, the apology followed by
  // failureReason's text on a new line. It is appended to \"Part \", so what had arrived is kept.
  store.receive(F::StreamingChunk{uuid(1), "Sorry, something went wrong.\nThe service refused the key."}, [&](auto& s) {
    s.thread.withLock(
        [&](AIChatThread& t) { t.messages[1].text = "Part Sorry, something went wrong.\nThe service refused the key."; });
  });
  // The finish action follows a failure too; without it the typing state and the activity label
  // would stay on.
  store.receive(F::StreamingFinished{uuid(1)}, [](auto& s) {
    s.isTyping = false;
    s.activity.reset();
  });
}

TEST(AIChatFeatureFailure, eachFailureHasItsReason) {
  using Kind = Platform::HttpError::Kind;
  using KeychainError = KeychainHelper::KeychainError;
  // The reasons follow three patterns. A locked keyring and an insecure address show the error's
  // own message, a missing key gets the feature's set-up text, and service and connection errors
  // are turned into fixed sentences. 401 and 403 share one, 500 is shown as a number, and the
  // \"x\" of a connection error must not appear.
  const struct {
    std::exception_ptr error;
    std::string reason;
  } cases[] = {
      {std::make_exception_ptr(KeychainError(KeychainError::Case::noApiKey, "No API key")), std::string(F::notSetUpText)},
      {std::make_exception_ptr(KeychainError(KeychainError::Case::locked, "The keyring is locked.")),
       "The keyring is locked."},
      {std::make_exception_ptr(AssistantServiceError(AssistantServiceError::Case::insecureAddress)),
       AssistantServiceError(AssistantServiceError::Case::insecureAddress).what()},
      {std::make_exception_ptr(OpenAIServiceError(401, "OpenAI error")), "The service refused the key."},
      {std::make_exception_ptr(OpenAIServiceError(403, "OpenAI error")), "The service refused the key."},
      {std::make_exception_ptr(OpenAIServiceError(500, "OpenAI error")), "The service answered 500."},
      {std::make_exception_ptr(Platform::HttpError(Kind::couldNotConnect, "x")), "The service could not be reached."},
      {std::make_exception_ptr(Platform::HttpError(Kind::tls, "x")), "The service could not be reached."},
      {std::make_exception_ptr(Platform::HttpError(Kind::timedOut, "x")), "The service took too long to answer."},
  };
  for (const auto& c : cases) EXPECT_EQ(F::failureReason(c.error), c.reason);
}

TEST_F(AIChatFeatureTest, toolActivityCountsItsCallsAndTheAnswerEndsThem) {
  auto store = makeStore();
  // An end with no call running leaves the count at 0 instead of taking it to -1.
  store.send(F::ToolActivityEnd{"done"});
  store.send(F::SetTyping{true}, [](auto& s) { s.isTyping = true; });
  store.send(F::ToolActivityStart{"Fetching tasks"}, [](auto& s) {
    s.activeToolCalls = 1;
    s.activity = "Fetching tasks";
  });
  // The second call has the same label, so the count is all that changes. It takes two ends to get
  // back to 0.
  store.send(F::ToolActivityStart{"Fetching tasks"}, [](auto& s) { s.activeToolCalls = 2; });
  store.send(F::ToolActivityEnd{"done"}, [](auto& s) { s.activeToolCalls = 1; });
  store.send(F::ToolActivityEnd{"done"}, [](auto& s) { s.activeToolCalls = 0; });  // the label stays while typing
  store.send(F::ToolActivityStart{"Creating task"}, [](auto& s) {
    s.activeToolCalls = 1;
    s.activity = "Creating task";
  });
  // A "didFinish" that never came: the finished answer ends the banner all the same.
  store.send(F::StreamingFinished{uuid(7)}, [](auto& s) {
    s.isTyping = false;
    s.activeToolCalls = 0;
    s.activity.reset();
  });
  // Typing has already ended, so this changes nothing; it makes plain that the next call runs
  // outside an answer.
  store.send(F::SetTyping{false});
  store.send(F::ToolActivityStart{"x"}, [](auto& s) {
    s.activeToolCalls = 1;
    s.activity = "x";
  });
  // With no answer being typed, the end of the last call clears the label at once, unlike the
  // earlier end that also brought the count to 0.
  store.send(F::ToolActivityEnd{"done"}, [](auto& s) {
    s.activeToolCalls = 0;
    s.activity.reset();
  });
}

TEST(AIChatFeatureDay, theDaysMessagesAreThoseTheCalendarPutsOnThatDay) {
  // Zones whose days do not all start at midnight or last 24 hours: a change at midnight, a skipped
  // day, a half-hour change; each message on either side of every hour and day boundary.
  struct Case {
    const char* zone;
    double day;  // Unix seconds
  };
  const Case cases[] = {{"Europe/Berlin", 1743240000},       // 29 March 2025, the clocks go forward
                        {"Europe/Berlin", 1761444000},       // 26 October 2025, back
                        {"America/Sao_Paulo", 1541300400},   // 4 November 2018, from midnight
                        {"Pacific/Apia", 1325160000},        // the 30 December 2011 the island skipped
                        {"Australia/Lord_Howe", 1554552000}};  // 7 April 2019, half an hour back
  for (const auto& c : cases) {
    // The dereference needs a zone name that the host's time zone data knows.
    const Platform::Calendar calendar(*Platform::TimeZone::fromIdentifier(c.zone), Platform::Locale("en_US"));
    const auto day = Platform::Date::fromTimeIntervalSince1970(c.day);
    std::vector<AIChatMessage> messages;
    // Half-hour steps over six days give 289 times, and the three nudges make 867 messages per
    // case, in ascending order.
    for (double at = -3 * 86400.0; at <= 3 * 86400.0; at += 1800) {
      for (const double nudge : {-0.001, 0.0, 0.001}) {
        messages.emplace_back(UUID(), "m", false, day.addingTimeInterval(at + nudge), std::nullopt);
      }
    }
    // The slow but plain answer: ask the calendar about each message in turn. messagesOfDay must
    // return the same messages in the same order, however it finds the day's limits.
    std::vector<AIChatMessage> plain;
    for (const auto& message : messages) {
      if (calendar.isDateInSameDayAs(message.date, day)) plain.push_back(message);
    }
    // Guards against a case in which both lists are empty and the comparison would pass without
    // testing anything.
    ASSERT_FALSE(plain.empty()) << c.zone;
    EXPECT_EQ(F::messagesOfDay(messages, day, calendar), plain) << c.zone << " " << c.day;
  }
}

TEST(AIChatFeatureLabels, aToolWithoutALabelIsNamedInTheThinkingText) {
  // Localized here as well, so the expected text follows the language the test runs in.
  const auto thinking = LocalizedStringKey("Thinking\u2026").localizedText().value();
  EXPECT_EQ(F::activityLabel(Platform::Json{{"label", "Looking at your calendar"}, {"toolName", "fetchEvents"}}),
            "Looking at your calendar");
  // An empty label counts as none and the tool's name is used instead. When the name is absent
  // too, the word \"tool\" takes its place.
  EXPECT_EQ(F::activityLabel(Platform::Json{{"label", ""}, {"toolName", "fetchEvents"}}), thinking + " (fetchEvents)");
  EXPECT_EQ(F::activityLabel(Platform::Json::object()), thinking + " (tool)");
}

TEST_F(AIChatFeatureTest, deletingTheThreadKeepsItsIdentityAndResetsTheTranscript) {
  setMessages({user(uuid(50), "hi"), assistant(uuid(51), "hello")});
  Platform::Shared(SharedKeys::aiChatThread).withLock([](AIChatThread& t) { t.summary = "Said hello"; });
  // The executor keeps a transcript and summary of its own beside the stored thread. Filling them
  // first means that finding them empty later is the work of the deletion.
  Platform::Testing::runUntilEnded(loop, executor->restoreSession(threadID, {{"user", "hi", {}, {}, {}}}, "Said hello"));
  auto store = makeStore();
  // The closure leaves id and createdAt alone, so the emptied thread is still the same one, and
  // clearedAt records when it was emptied.
  store.send(F::DeleteThread{}, [](auto& s) {
    s.thread.withLock([](AIChatThread& t) {
      t.messages.clear();
      t.summary.reset();
      t.clearedAt = now;
    });
  });
  // The executor is questioned after the store has finished, so the reset started by the deletion
  // is done by then.
  store.finish();
  const auto cleared = thread();
  EXPECT_EQ(cleared.id, threadID);
  EXPECT_EQ(cleared.createdAt, now);
  EXPECT_TRUE(Platform::Testing::runUntilEnded(loop, executor->transcript(threadID)).empty());
  EXPECT_FALSE(Platform::Testing::runUntilEnded(loop, executor->summary(threadID)));
}

TEST_F(AIChatFeatureTest, twoAppearancesLeaveOneSetOfListenersAndRestoreTheTranscript) {
  setMessages({user(uuid(50), "hi"), assistant(uuid(51), "hello")});
  auto store = makeStore();
  store.send(F::OnAppear{});
  store.receive(F::SetupChecked{true});
  // The second appearance checks the set-up again but must not add listeners to those of the
  // first.
  store.send(F::OnAppear{});
  store.receive(F::SetupChecked{true});
  auto& center = Platform::NotificationCenter::defaultCenter();
  // One post must give one ToolActivityStart. A second set of listeners would deliver it twice and
  // take activeToolCalls to 2.
  center.post("ai.tool.willExecute", {{"label", "Fetching tasks"}, {"toolName", "fetchTasks"}});
  store.receive(F::ToolActivityStart{"Fetching tasks"}, [](auto& s) {
    s.activeToolCalls = 1;
    s.activity = "Fetching tasks";
  });
  // An id that does not parse produces no action, so the next one received belongs to the post
  // after it.
  center.post("ai.change.proposalCreated", {{"proposalId", "not a uuid"}});
  center.post("ai.tool.didFinish");
  store.receive(F::ToolActivityEnd{"done"}, [](auto& s) {
    s.activeToolCalls = 0;
    s.activity.reset();
  });
  // The messages were put into the stored thread alone, so finding both in the executor, in order
  // and with their roles, shows that appearing handed them over.
  const auto transcript = Platform::Testing::runUntilEnded(loop, executor->transcript(threadID));
  ASSERT_EQ(transcript.size(), 2U);
  EXPECT_EQ(transcript[1].role, "assistant");
  EXPECT_EQ(transcript[1].content, "hello");
  // The listeners run until the owner lets the store go.
  store.send(F::StopListening{});
}

TEST_F(AIChatFeatureTest, withoutAStoredKeyTheChatSaysItIsNotSetUp) {
  // An empty keychain takes the place of the fixture's before the store is made, so the set-up
  // check finds no key.
  keychain = std::make_shared<Platform::InMemoryKeychain>();
  auto store = makeStore();
  store.send(F::OnAppear{});
  store.receive(F::SetupChecked{false}, [](auto& s) { s.needsSetup = true; });
  // Listeners run even when the chat is not set up, so they have to be stopped here as well.
  store.send(F::StopListening{});
}

}  // namespace
}  // namespace Vorna::ChatTesting
