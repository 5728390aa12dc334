/*
 * Runs the executor against the local fake service and checks how a chat's transcript, its summary
 * and the user's stored memory change together. The fixture's responder tells summary and
 * extraction requests apart by their instructions, and the tests read the recorded bodies back
 * afterwards. A session is restored first, then the summary or extraction is run, then the
 * transcript, summary or memory is read. Tests about overlapping work hold a reply behind a gate,
 * change state while the request is out, and open the gate before they wait for the result. The
 * second fixture adds a movable date for the cool-down between extractions.
 */
#include "app/Tests/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIExecutorTestSupport.hpp"

#include <gmock/gmock.h>

#include <atomic>

#include "app/Sources/Data/Models/KeychainHelper.hpp"
#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna::Testing {
namespace {

using namespace std::chrono_literals;
using Platform::Json;

// A new handle on each call still sees what the executor or setMemory wrote, because the value
// belongs to the key and not to the handle.
std::string memory() { return Platform::Shared<std::string>(SharedKeys::aiStaticUserMemory).value(); }
void setMemory(std::string text) { Platform::Shared<std::string>(SharedKeys::aiStaticUserMemory).set(std::move(text)); }

// Summaries and extractions use the same model, so only the instructions in the first message tell
// them apart. They are compared with the English strings the base fixture loads.
bool isSummary(const Json& body) {
  return body["model"] == "gpt-4.1-nano" && body["messages"][0]["content"] == Platform::localized("SUMMARIZE_INSTRUCTIONS");
}
bool isExtraction(const Json& body) {
  return body["model"] == "gpt-4.1-nano" &&
         body["messages"][0]["content"] == Platform::localized("STATIC_USER_MEMORY_INSTRUCTIONS");
}

class OpenAISummaryTest : public OpenAIExecutorTest {
 protected:
  std::string summaryAnswer = "A fresh summary.";
  std::string factsAnswer;
  // Applies to summary replies only; extraction and ordinary answers keep the default status.
  int summaryStatus = 200;

  OpenAISummaryTest() {
    // The answers are read through `this` at each reply, so a test can change them after
    // construction without setting a new responder.
    server.setResponder([this](const Json& body, const Platform::RecordedRequest&) {
      if (isSummary(body)) {
        return Platform::TestResponse::json(Platform::ChatCompletionsTestServer::answerBody(summaryAnswer), summaryStatus);
      }
      if (isExtraction(body)) return Platform::TestResponse::json(Platform::ChatCompletionsTestServer::answerBody(factsAnswer));
      return Platform::TestResponse::json(Platform::ChatCompletionsTestServer::answerBody("answer"));
    });
  }

  // Matching bodies keep the order in which the fake recorded them, and they pile up over a test
  // unless it clears the requests. Callers use at(0), which throws when nothing matched.
  std::vector<Json> bodies(bool (*kind)(const Json&)) const {
    std::vector<Json> found;
    for (const auto& body : server.completionBodies()) {
      if (kind(body)) found.push_back(body);
    }
    return found;
  }
};

TEST_F(OpenAISummaryTest, OnlyAPositiveMultipleOf25MessagesIsSummarised) {
  struct Case {
    std::size_t count;
    bool summarised;
    std::size_t kept;
  };
  // Zero is a multiple of 25 but has nothing to summarise, and 24 and 26 sit on either side of the
  // first hit. A summary leaves 25 messages however many there were.
  for (const Case c : {Case{0, false, 0}, Case{24, false, 24}, Case{26, false, 26}, Case{25, true, 25}, Case{50, true, 25},
                       Case{75, true, 25}}) {
    SCOPED_TRACE(c.count);
    // All cases share one fake, so without this the request counts of earlier cases would add up.
    server.http().clearRequests();
    const auto executor = makeExecutor();
    run(executor->restoreSession(chat, conversation(c.count), std::nullopt));
    run(executor->summarizeIfNeeded(chat));
    EXPECT_EQ(bodies(isSummary).size(), c.summarised ? 1U : 0U);
    const auto transcript = run(executor->transcript(chat));
    ASSERT_EQ(transcript.size(), c.kept);
    if (c.summarised) {
      // With 75 messages the first one kept is m50, so the cut takes the oldest and leaves the
      // newest 25.
      EXPECT_EQ(transcript.front().content, "m" + std::to_string(c.count - 25));
      EXPECT_EQ(run(executor->summary(chat)), "A fresh summary.");
    }
  }
}

TEST_F(OpenAISummaryTest, TheRequestCarriesThePreviousSummaryAndTheLast80MessagesAsLines) {
  const auto executor = makeExecutor();
  std::vector<Platform::ChatMessage> messages = conversation(80);
  // Two messages without text: an assistant's tool call and the tool's answer. Both still take a
  // line in the transcript, each as a bare "Assistant: ".
  messages[78] = {"assistant", "", std::nullopt, std::nullopt, std::vector<Platform::ToolCall>{{"c", "function", {"f", "{}"}}}};
  messages[79] = {"tool", "", std::string("f"), std::string("c"), std::nullopt};
  run(executor->restoreSession(chat, messages, std::string("Old summary")));
  // Each exchange adds a question and an answer, so 80 + 10 * 2 = 100, a multiple of 25. The last
  // 80 of these start at m20.
  for (int answer = 0; answer < 10; ++answer) run(executor->respond(chat, "q"));  // 100 messages
  // Answering does not summarise by itself, even when it brings the chat to a multiple of 25;
  // summarizeIfNeeded has to be called.
  EXPECT_TRUE(bodies(isSummary).empty());
  run(executor->summarizeIfNeeded(chat));
  const auto body = bodies(isSummary).at(0);
  ASSERT_EQ(body["messages"].size(), 3U);
  EXPECT_EQ(body["tool_choice"], "none");
  EXPECT_EQ(body["tools"], Json::array());
  EXPECT_EQ(body["messages"][1], (Json{{"role", "user"}, {"content", "Previous summary:\nOld summary"}}));
  const std::string transcript = body["messages"][2]["content"];
  EXPECT_THAT(transcript, ::testing::StartsWith("Recent transcript:\nUser: m20\nAssistant: m21\n"));
  EXPECT_THAT(transcript, ::testing::HasSubstr("Assistant: m77\nAssistant: \nAssistant: \nUser: q\nAssistant: answer\n"));
  EXPECT_THAT(transcript, ::testing::EndsWith("User: q\nAssistant: answer\n"));
  // The extraction reads only what the user wrote.
  const auto extraction = bodies(isExtraction).at(0);
  // Even indexes are the user's in conversation(), so m20 is followed by m22 and the assistant's
  // m21 is left out.
  const std::string userLines = extraction["messages"][1]["content"];
  EXPECT_THAT(userLines, ::testing::StartsWith("User: m20\nUser: m22\n"));
  EXPECT_EQ(userLines.find("Assistant"), std::string::npos);
}

TEST_F(OpenAISummaryTest, AMessageAddedWhileTheSummaryIsInFlightSurvivesTheCut) {
  const auto executor = makeExecutor();
  run(executor->restoreSession(chat, conversation(50), std::nullopt));
  Gate summaryOut;
  server.setResponder([held = summaryOut.waiter()](const Json& body, const Platform::RecordedRequest&) {
    // Only the summary waits at the gate; the extraction that follows is answered at once.
    if (isSummary(body)) {
      held();
      return Platform::TestResponse::json(Platform::ChatCompletionsTestServer::answerBody("Summary"));
    }
    return Platform::TestResponse::json(Platform::ChatCompletionsTestServer::answerBody("quick"));
  });
  // Spawned rather than passed to run(), which would wait for an end that cannot come before the
  // gate opens.
  auto summarising = Platform::spawn(loop.executor(), executor->summarizeIfNeeded(chat));
  // Turns the loop by hand until the fake has the request. Restoring earlier could put the late
  // message into the text being summarised, and the test would no longer show an overlap.
  while (server.completionCount() < 1) {
    loop.runUntilIdle();
    std::this_thread::sleep_for(1ms);
  }
  // A message joins the transcript while the request is out.
  auto other = executor->restoreSession(chat, [] {
    // The same 50 messages plus one, so the part being summarised still stands at the front of the
    // transcript.
    auto messages = conversation(50);
    messages.push_back({"user", "late", std::nullopt, std::nullopt, std::nullopt});
    return messages;
  }(), std::nullopt);
  run(std::move(other));
  summaryOut.open();
  run(summarising.value());
  const auto transcript = run(executor->transcript(chat));
  // The cut removes the 25 oldest messages counted when the request was made: 51 - 25 = 26.
  // Keeping the newest 25 instead would start at m26 and lose m25, which was meant to stay.
  ASSERT_EQ(transcript.size(), 26U);
  EXPECT_EQ(transcript.front().content, "m25");
  EXPECT_EQ(transcript.back().content, "late");
}

TEST_F(OpenAISummaryTest, AFailedOrBlankSummaryChangesNothingAndNoKeyThrows) {
  // One reply fails by its status although it has text, the other succeeds with only white space;
  // both must leave the old summary and all 25 messages.
  for (const auto& [status, answer] : {std::pair{500, std::string("S")}, std::pair{200, std::string(" \n ")}}) {
    summaryStatus = status;
    summaryAnswer = answer;
    const auto executor = makeExecutor();
    run(executor->restoreSession(chat, conversation(25), std::string("kept")));
    run(executor->summarizeIfNeeded(chat));
    EXPECT_EQ(run(executor->summary(chat)), "kept");
    EXPECT_EQ(run(executor->transcript(chat)).size(), 25U);
    // Extraction follows only a summary that was accepted. The requests are not cleared between
    // rounds, so this covers the earlier round too.
    EXPECT_TRUE(bodies(isExtraction).empty());
  }
  // A failed summary is swallowed, but a missing key reaches the caller of respond as an
  // exception.
  keychain->remove("openAiKey");
  const auto executor = makeExecutor();
  run(executor->restoreSession(chat, conversation(25), std::nullopt));
  EXPECT_EQ(failure<KeychainHelper::KeychainError>(executor->respond(chat, "x"))->errorCase(),
            KeychainHelper::KeychainError::Case::noApiKey);
}

TEST_F(OpenAISummaryTest, AfterASummaryTheExtractedFactsAreMergedAndTheMemoryUploaded) {
  setMemory("Works as a nurse");
  // The trailing line break must not leave an empty line in the merged memory.
  factsAnswer = "Lives in Lyon\n";
  const auto executor = makeExecutor();
  run(executor->restoreSession(chat, conversation(25), std::nullopt));
  run(executor->summarizeIfNeeded(chat));
  EXPECT_EQ(memory(), "Works as a nurse\nLives in Lyon");
  // Two uploads: one from the merge, as a direct extraction makes, and one more from the summary's
  // path. Both already carry the merged text.
  EXPECT_EQ(memoryClient->saved, (std::vector<std::string>{"Works as a nurse\nLives in Lyon", "Works as a nurse\nLives in Lyon"}));
}

// The conversation is deleted while its summary is being made: the summary belongs to the reset
// session and is dropped, and no memory is drawn from the deleted lines.
TEST_F(OpenAISummaryTest, ASummaryOfAConversationDeletedWhileItWasMadeIsDropped) {
  factsAnswer = "Lives in Lyon";
  const auto executor = makeExecutor();
  run(executor->restoreSession(chat, conversation(25), std::nullopt));
  Gate summaryOut;
  server.setResponder([this, held = summaryOut.waiter()](const Json& body, const Platform::RecordedRequest&) {
    if (isSummary(body)) {
      held();
      return Platform::TestResponse::json(Platform::ChatCompletionsTestServer::answerBody("Of the deleted lines."));
    }
    // Real facts are offered here, so an extraction started by mistake would show up in the memory
    // as well as in the requests.
    return Platform::TestResponse::json(Platform::ChatCompletionsTestServer::answerBody(factsAnswer));
  });
  auto summarising = Platform::spawn(loop.executor(), executor->summarizeIfNeeded(chat));
  while (server.completionCount() < 1) {
    loop.runUntilIdle();
    std::this_thread::sleep_for(1ms);
  }
  // The reset finishes while the summary is still held, so the executor can only notice it once
  // the reply arrives.
  run(executor->resetSession(chat));
  summaryOut.open();
  // The checks below mean something only after the summary has ended; before that, nothing could
  // have been stored yet.
  run(summarising.value());
  EXPECT_FALSE(run(executor->summary(chat))) << "the deleted conversation's summary was kept";
  EXPECT_TRUE(bodies(isExtraction).empty()) << "memory was drawn from the deleted lines";
  EXPECT_EQ(memory(), "");
  EXPECT_TRUE(run(executor->transcript(chat)).empty());
}

// A chat restored from a thread without a summary has none, whatever it had before: the thread
// is the conversation, and its summary went with a delete.
TEST_F(OpenAISummaryTest, ARestoreWithoutASummaryLeavesNone) {
  const auto executor = makeExecutor();
  run(executor->restoreSession(chat, conversation(2), std::string("Of the deleted conversation.")));
  for (const auto& none : {std::optional<std::string>(), std::optional<std::string>(" \n ")}) {
    // The first pass shows that an absent summary clears the old one, the second that a blank text
    // is not taken as a summary.
    run(executor->restoreSession(chat, {}, none));
    EXPECT_FALSE(run(executor->summary(chat)));
  }
}

// Replaces the pinned date with one the test can move, in order to cross the cool-down. It keeps
// the summary fixture's responder, which answers the extractions.
class OpenAIMemoryTest : public OpenAISummaryTest {
 protected:
  // Shared with the date generator, so the generator stays valid even if the process default
  // outlives the fixture.
  std::shared_ptr<std::atomic<double>> seconds = std::make_shared<std::atomic<double>>(700'000'000.0);
  OpenAIMemoryTest() {
    auto values = Platform::DependencyValues::processDefault();
    values.set<Platform::DateKey>(Platform::DateGenerator([seconds = seconds] { return Platform::Date(seconds->load()); }));
    Platform::DependencyValues::setProcessDefault(values);
    factsAnswer = "Works at a bakery";
  }
  // Counts from the start of the test, so callers compare with a count taken just before the step.
  std::size_t extractions() const { return bodies(isExtraction).size(); }
};

TEST_F(OpenAIMemoryTest, APhraseAnywhereInTheMessageStartsOneExtractionPerCoolDown) {
  const auto executor = makeExecutor();
  struct Case {
    const char* message;
    bool extracts;
  };
  const Case cases[] = {
      {"  I WORK at a bakery  ", true}, {"I’m a nurse", false},      {"my toolset is big", true},
      {"the schedules", true},          {"  \n ", false},             {"hello there", false},
      {"I'm a nurse", true},            {"using vim", true},          {"usingvim", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto before = extractions();
    // The cool-down is kept per chat, so a new chat for each case keeps an earlier extraction from
    // blocking a later one.
    const auto other = Platform::UUID();
    run(executor->considerStaticMemoryExtraction(c.message, other));
    EXPECT_EQ(extractions(), before + (c.extracts ? 1U : 0U));
  }
  // The message is sent trimmed but with its capitals, although matching ignores them.
  EXPECT_EQ(bodies(isExtraction).at(0)["messages"][1]["content"], "User: I WORK at a bakery");

  run(executor->considerStaticMemoryExtraction("I like tea", chat));
  EXPECT_EQ(run(executor->lastStaticExtraction(chat)), Platform::Date(700'000'000.0));
  const auto before = extractions();
  // One second short of the 1800 s cool-down; at exactly 1800 s the next extraction may run.
  seconds->store(700'000'000.0 + 1799);
  run(executor->considerStaticMemoryExtraction("I like coffee", chat));
  EXPECT_EQ(extractions(), before);
  seconds->store(700'000'000.0 + 1800);
  run(executor->considerStaticMemoryExtraction("I like coffee", chat));
  EXPECT_EQ(extractions(), before + 1);
  seconds->store(700'000'000.0);  // a stored time in the future also waits
  run(executor->considerStaticMemoryExtraction("I like coffee", chat));
  EXPECT_EQ(extractions(), before + 1);
}

TEST_F(OpenAIMemoryTest, NewFactsAreMergedLineByLine) {
  struct Case {
    const char* current;
    std::string facts;
    std::string merged;
    bool uploaded;
  };
  const std::string longFacts(2100, 'f');
  // Lines are compared trimmed, with case, and with both encodings of é equal. "A\n\n  B\t" with "
  // A \nb" becomes "A\nB\nb": stored lines are tidied and only b is new. If nothing is new, the
  // stored text keeps even its outer spaces and is not uploaded. Joined text is cut to 2000
  // characters, "x\n" plus 1998, while an empty memory takes all 2100.
  const Case cases[] = {
      {"", longFacts, longFacts, true},
      {" A\nB ", "A\nB", " A\nB ", false},
      {"A\nB", "B\nC", "A\nB\nC", true},
      {"A\n\n  B\t", "  A \nb", "A\nB\nb", true},
      {"Caf\xC3\xA9", "Cafe\xCC\x81\nX", "Caf\xC3\xA9\nX", true},
      {"x", longFacts, "x\n" + std::string(1998, 'f'), true},
      {"A", " \n\t ", "A", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    setMemory(c.current);
    factsAnswer = c.facts;
    memoryClient->saved.clear();
    const auto executor = makeExecutor();
    run(executor->considerStaticMemoryExtraction("I work here", Platform::UUID()));
    EXPECT_EQ(memory(), c.merged);
    EXPECT_EQ(memoryClient->saved.size(), c.uploaded ? 1U : 0U);
  }
}

TEST_F(OpenAIMemoryTest, AWriterBetweenTheRequestAndTheMergeIsNotOverwritten) {
  setMemory("A");
  Gate requestOut;
  server.setResponder([held = requestOut.waiter()](const Json&, const Platform::RecordedRequest&) {
    held();
    return Platform::TestResponse::json(Platform::ChatCompletionsTestServer::answerBody("C"));
  });
  const auto executor = makeExecutor();
  auto extracting = Platform::spawn(loop.executor(), executor->considerStaticMemoryExtraction("I live here", chat));
  while (server.completionCount() < 1) {
    loop.runUntilIdle();
    std::this_thread::sleep_for(1ms);
  }
  setMemory("A\nB");  // the cloud listener, say
  requestOut.open();
  run(extracting.value());
  // The merge reads the memory again when the reply arrives. Merging into the value from before
  // the request would give "A\nC" and lose B.
  EXPECT_EQ(memory(), "A\nB\nC");
}

TEST_F(OpenAIMemoryTest, AnExtractionWithoutAKeyOrWithAFailedRequestIsSilent) {
  setMemory("A");
  keychain->remove("openAiKey");
  const auto executor = makeExecutor();
  run(executor->considerStaticMemoryExtraction("I live here", chat));
  EXPECT_EQ(server.completionCount(), 0U);
  EXPECT_TRUE(run(executor->lastStaticExtraction(chat)).has_value());  // the cool-down still starts
  storeKey("vorna-fake-assistant");
  server.setResponder([](const Json&, const Platform::RecordedRequest&) { return Platform::TestResponse::withStatus(503); });
  // A new chat, because the attempt without a key has already started the cool-down of the first.
  // This request does reach the service, and its 503 neither throws nor touches the memory.
  run(executor->considerStaticMemoryExtraction("I live there", Platform::UUID()));
  EXPECT_EQ(memory(), "A");
}

}  // namespace
}  // namespace Vorna::Testing
