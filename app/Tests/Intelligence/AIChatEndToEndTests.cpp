// The chat through every real layer: the feature, the chat client over the tool loop, the local
// fake service, the task-creating tool, the pending store, the review and the change applier over
// a scratch task store.

#include "app/Tests/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIExecutorTestSupport.hpp"

#include <gmock/gmock.h>

#include "app/Sources/Data/Models/AssistantKeys.hpp"
#include "app/Sources/Data/Models/AssistantReviewResetKey.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Intelligence/AIChangeProposalKeys.hpp"
#include "app/Sources/Intelligence/AIChatApplierKey.hpp"
#include "app/Sources/Intelligence/AIChatClient.hpp"
#include "app/Sources/Intelligence/AIChatFeature.hpp"
#include "app/Sources/Intelligence/AIChatThreadSaver.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAITools/CreateTaskOpenAITool.hpp"
#include "app/Tests/Data/WorkspaceManagers/WorkspaceTestSupport.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/TestSupport/ScopedEnvironment.hpp"

namespace Vorna::Testing {
namespace {

using namespace std::chrono_literals;
using Chat = AIChatFeature;

class AIChatEndToEndTest : public WorkspaceFixture {
 public:
  AIChatEndToEndTest() {
    loadEnglishStrings();
    const std::string_view key = "vorna-fake-assistant";
    keychain->write("openAiKey", std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
    client->idleTimeout = 10s;
    const auto work = makeProject("P1");
    await(db->addProject(work));
    Platform::Shared(SharedKeys::allProjects).set({work});

    OpenAIToolExecutor::Environment environment{
        .client = client,
        .settings = [url = server.baseURL()] {
          AssistantServiceSettings settings;
          settings.assistantServiceURL = url;
          return settings;
        },
        .makeTools = [] { return OpenAIToolTable{{"createTaskTool", std::make_shared<const CreateTaskOpenAITool>()}}; }};
    const auto executor = std::make_shared<OpenAIToolExecutor>(std::move(environment));
    auto values = Platform::DependencyValues::processDefault();
    values.set<Platform::KeychainKey>(keychain);
    values.set<OpenAIToolExecutorKey>(executor);
    values.set<AIChatClientKey>(AIChatClient::over(executor));
    values.set<AIChatApplierKey>(AIChatApplierKey::liveValue());
    values.set<AIChatThreadSaverKey>(std::make_shared<AIChatThreadSaver>());
    values.set<Platform::UUIDKey>(Platform::UUIDGenerator::incrementing());
    // The workspace's recording clients, and one for the thread's cloud copy.
    auto cloud = *values.get<FirestoreClientKey>();
    cloud.aiChatClient = threadCloud;
    values.set<FirestoreClientKey>(std::make_shared<const FirestoreClient>(std::move(cloud)));
    Platform::DependencyValues::setProcessDefault(values);
  }

  // Runs the loop until `done`, moving the clock past the answer's pauses and waiting for the fake
  // service's replies, which arrive from its own thread.
  bool pumpUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 5000 && !done(); ++round) {
      if (loop.runUntilIdle() > 0) continue;
      if (continuousClock->pendingSleeps() > 0) {
        loop.advance(*continuousClock, 20ms);
      } else {
        std::this_thread::sleep_for(1ms);
      }
    }
    return done();
  }

  static AIChatThread thread() { return Platform::Shared(SharedKeys::aiChatThread).value(); }

  Platform::ChatCompletionsTestServer server;
  std::shared_ptr<Platform::ChatCompletionsClient> client = std::make_shared<Platform::ChatCompletionsClient>();
  std::shared_ptr<Platform::InMemoryKeychain> keychain = std::make_shared<Platform::InMemoryKeychain>();
  std::shared_ptr<RecordingChatClient> threadCloud = std::make_shared<RecordingChatClient>();
};

TEST_F(AIChatEndToEndTest, aMessageWhoseAnswerCreatesATaskEndsWithTheTaskStoredOnAccept) {
  server.replyCalls({{"call-1", "createTaskTool", R"({"title":"Buy milk","projectID":"P1"})"}});
  server.replyText("I proposed a task for you to review.");
  auto store = Platform::makeStore<Chat>(Chat::State{});

  store.send(Chat::InputChanged{"Remind me to buy milk"});
  store.send(Chat::SendTapped{});
  ASSERT_TRUE(pumpUntil([&] { return !store.state().isTyping; }));

  // The question went out with the tool on offer; the answer streamed in after the tool ran.
  const auto bodies = server.completionBodies();
  ASSERT_EQ(bodies.size(), 2U);
  EXPECT_EQ(bodies[0]["messages"].back()["content"], "Remind me to buy milk");
  // The question, the answer (placed when it was sent) and the tool's own message with the block.
  const auto messages = thread().messages;
  ASSERT_EQ(messages.size(), 3U);
  EXPECT_EQ(messages[0].text, "Remind me to buy milk");
  EXPECT_EQ(messages[1].text, "I proposed a task for you to review. ");
  EXPECT_FALSE(store.state().activity.has_value());

  // The proposal is live in the thread and waits in the pending store.
  const auto pending = Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals).value().elements();
  ASSERT_EQ(pending.size(), 1U);
  const auto proposal = pending.front();
  ASSERT_TRUE(proposal.afterTask.has_value());
  EXPECT_EQ(proposal.afterTask->title, "Buy milk");
  const auto live = Chat::liveProposal(messages, proposal.id);
  ASSERT_TRUE(live.has_value());
  EXPECT_EQ(live->status, ProposalStatus::pending);
  EXPECT_FALSE(stored(proposal.afterTask->id).has_value()) << "written before it was accepted";

  store.send(Chat::AcceptProposal{proposal});
  ASSERT_TRUE(pumpUntil([&] { return Chat::liveProposal(thread().messages, proposal.id)->status == ProposalStatus::accepted; }));
  const auto task = stored(proposal.afterTask->id);
  ASSERT_TRUE(task.has_value());
  EXPECT_EQ(task->title, "Buy milk");
  EXPECT_EQ(task->projectID, "P1");
  EXPECT_TRUE(Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals).value().empty());
  EXPECT_EQ(messages[2].id, proposal.id) << "the block's message is the row that now reads accepted";
}


// The user signs out while the assistant answers: the answer's tool call arrives after the wipe.
// Nothing of the signed-out user's proposal reaches the next account's chat or review panel.
TEST_F(AIChatEndToEndTest, aProposalMadeForASignedOutUserLandsNowhere) {
  Gate answerOut;
  auto requests = std::make_shared<std::atomic<int>>(0);
  server.setResponder([requests, held = answerOut.waiter()](const Platform::Json&, const Platform::RecordedRequest&) {
    if (requests->fetch_add(1) > 0) {
      return Platform::TestResponse::json(Platform::ChatCompletionsTestServer::answerBody("I proposed a task."));
    }
    held();
    return Platform::TestResponse::json(Platform::ChatCompletionsTestServer::callsBody(
        {{"call-1", "createTaskTool", R"({"title":"Buy milk","projectID":"P1"})"}}));
  });
  auto store = Platform::makeStore<Chat>(Chat::State{});
  store.send(Chat::OnAppear{});
  loop.runUntilIdle();
  store.send(Chat::InputChanged{"Remind me to buy milk"});
  store.send(Chat::SendTapped{});
  ASSERT_TRUE(pumpUntil([&] { return server.completionCount() == 1; }));

  // The sign-out's wipe: the thread goes, and so does the assistant's review.
  Platform::Shared(SharedKeys::aiChatThread).set(AIChatThread::empty());
  Platform::Dependency<AssistantReviewResetKey>{}()();
  answerOut.open();
  ASSERT_TRUE(pumpUntil([&] { return !store.state().isTyping; }));
  for (int round = 0; round < 50; ++round) {
    loop.runUntilIdle();
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_TRUE(Platform::Shared(AIChangeProposalKeys::pendingAIChangeProposals).value().empty())
      << "the signed-out user's proposal waits in the next account's review panel";
  for (const auto& message : thread().messages) {
    EXPECT_TRUE(Chat::parseProposalBlocks(message.text).empty()) << "the proposal landed in the next account's chat";
  }
  store.send(Chat::AcceptAllProposals{});
  loop.runUntilIdle();
  store.send(Chat::StopListening{});
  loop.runUntilIdle();
}

// The chat over the client and the executor the live base gives, as the program runs: the feature
// restores and resets on the executor the client answers on.
class AIChatLiveWiringTest : public AIChatEndToEndTest {
 public:
  AIChatLiveWiringTest() {
    Platform::Shared<std::string>(Platform::SharedKey<std::string>::appStorage("assistantServiceURL")).set(server.baseURL());
    auto live = Platform::DependencyValues::base(Platform::DependencyValues::Mode::live);
    auto values = Platform::DependencyValues::processDefault();
    values.set<OpenAIToolExecutorKey>(live.get<OpenAIToolExecutorKey>());
    values.set<AIChatClientKey>(live.get<AIChatClientKey>());
    Platform::DependencyValues::setProcessDefault(values);
  }

  // The texts of the messages the service received in its `index`th request.
  std::vector<std::string> sentTexts(std::size_t index) const {
    std::vector<std::string> texts;
    const auto bodies = server.completionBodies();
    if (index >= bodies.size()) return texts;
    for (const auto& message : bodies[index]["messages"]) {
      if (message.contains("content") && message["content"].is_string()) texts.push_back(message["content"].get<std::string>());
    }
    return texts;
  }

  // Sends `text`, answered with `reply`, and waits for the answer; the texts the service received.
  std::vector<std::string> ask(Platform::Store<Chat>& store, std::string text, std::string reply) {
    const auto before = server.completionCount();
    server.replyText(std::move(reply));
    store.send(Chat::InputChanged{std::move(text)});
    store.send(Chat::SendTapped{});
    EXPECT_TRUE(pumpUntil([&] { return !store.state().isTyping; }));
    EXPECT_EQ(server.completionCount(), before + 1);
    return sentTexts(before);
  }

  const Platform::Testing::ScopedEnvironment noFake{{"VORNA_ASSISTANT_SERVICE", nullptr}};
};

TEST_F(AIChatLiveWiringTest, theRestoredConversationGoesOutWithTheNextMessageAndNoneOfItAfterADelete) {
  const auto yesterday = Platform::Date::now().addingTimeInterval(-86400);
  Platform::Shared(SharedKeys::aiChatThread).withLock([&](AIChatThread& thread) {
    thread.messages = {AIChatMessage(Platform::UUID(), "My sister is called Ada", true, yesterday, std::nullopt),
                       AIChatMessage(Platform::UUID(), "I will keep that in mind.", false, yesterday, std::nullopt)};
  });
  auto store = Platform::makeStore<Chat>(Chat::State{});
  store.send(Chat::OnAppear{});
  loop.runUntilIdle();

  EXPECT_THAT(ask(store, "Who is my sister?", "Ada, as you said."),
              ::testing::IsSupersetOf({"My sister is called Ada", "I will keep that in mind.", "Who is my sister?"}));

  store.send(Chat::DeleteThread{});
  loop.runUntilIdle();
  const auto after = ask(store, "What do you know about me?", "I do not know yet.");
  for (const std::string deleted : {"My sister is called Ada", "I will keep that in mind.", "Who is my sister?",
                                    "Ada, as you said."}) {
    EXPECT_THAT(after, ::testing::Not(::testing::Contains(deleted))) << "sent again after the delete: " << deleted;
  }
  EXPECT_THAT(after, ::testing::Contains("What do you know about me?"));
  store.send(Chat::StopListening{});
  loop.runUntilIdle();
}


// The laptop's delete reaches this computer through the cloud's listener while the chat is open:
// the next message carries none of the deleted conversation's summary, and none comes back into
// the thread after the answer.
TEST_F(AIChatLiveWiringTest, aConversationDeletedOnAnotherComputerSendsNothingOfItsSummary) {
  const auto yesterday = Platform::Date::now().addingTimeInterval(-86400);
  Platform::Shared(SharedKeys::aiChatThread).withLock([&](AIChatThread& thread) {
    thread.messages = {AIChatMessage(Platform::UUID(), "My sister is called Ada", true, yesterday, std::nullopt)};
    thread.summary = "The user's sister is called Ada.";
  });
  auto store = Platform::makeStore<Chat>(Chat::State{});
  store.send(Chat::OnAppear{});
  loop.runUntilIdle();

  const auto now = Platform::Date::now();
  Platform::Shared(SharedKeys::aiChatThread).withLock([&](AIChatThread& thread) {
    thread.messages.clear();
    thread.summary.reset();
    thread.clearedAt = now;
    thread.updatedAt = now;
  });
  for (const bool appearsAgain : {false, true}) {
    if (appearsAgain) {
      store.send(Chat::OnAppear{});
      loop.runUntilIdle();
    }
    const auto sent = ask(store, "What do you know about me?", "Nothing yet.");
    EXPECT_THAT(sent, ::testing::Not(::testing::Contains(::testing::HasSubstr("sister"))))
        << (appearsAgain ? "after the next appearance" : "before the next appearance");
    EXPECT_FALSE(thread().summary) << "the deleted conversation's summary is back in the thread";
  }
  store.send(Chat::StopListening{});
  loop.runUntilIdle();
}

// The answer to a question is on its way when the window is activated again, or when the user
// deletes the conversation. Neither leaves the question twice, an empty answer or the deleted
// exchange in what later goes out.
TEST_F(AIChatLiveWiringTest, anAnswerOnItsWayIsNeitherRestoredTwiceNorKeptAfterADelete) {
  for (const bool deletes : {false, true}) {
    Platform::Shared(SharedKeys::aiChatThread).set(AIChatThread::empty());
    auto store = Platform::makeStore<Chat>(Chat::State{});
    store.send(Chat::OnAppear{});
    loop.runUntilIdle();
    Gate answerOut;
    server.setResponder([held = answerOut.waiter()](const Platform::Json&, const Platform::RecordedRequest&) {
      held();
      return Platform::TestResponse::json(Platform::ChatCompletionsTestServer::answerBody("The late answer."));
    });
    const auto before = server.completionCount();
    store.send(Chat::InputChanged{"First question"});
    store.send(Chat::SendTapped{});
    ASSERT_TRUE(pumpUntil([&] { return server.completionCount() == before + 1; }));
    if (deletes) {
      store.send(Chat::DeleteThread{});
    } else {
      store.send(Chat::OnAppear{});
    }
    loop.runUntilIdle();
    answerOut.open();
    ASSERT_TRUE(pumpUntil([&] { return !store.state().isTyping && loop.runUntilIdle() == 0; }));
    server.setResponder(nullptr);

    const auto sent = ask(store, "Second question", "Second answer.");
    const auto count = [&](const std::string& text) { return std::count(sent.begin(), sent.end(), text); };
    EXPECT_EQ(count(""), 0) << "an empty answer went out" << (deletes ? " after a delete" : " after an activation");
    if (deletes) {
      EXPECT_EQ(count("First question"), 0) << "the deleted question went out again";
      EXPECT_EQ(count("The late answer."), 0) << "the deleted answer went out";
    } else {
      EXPECT_EQ(count("First question"), 1) << "the question went out twice";
      EXPECT_EQ(count("The late answer."), 1);
    }
    store.send(Chat::StopListening{});
    loop.runUntilIdle();
  }
}

}  // namespace
}  // namespace Vorna::Testing
