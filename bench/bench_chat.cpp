// The chat over a day's thread of 200 messages: 20 from the user, 140 answers of 600 to 1,500
// characters (a third naming tasks and events and ending in suggested follow-ups), and 40 tool
// messages, each one live task-update block with both tasks full. Measured against the 8.3 ms
// frame:
//   - parsing all 200 messages cold (goal within one frame);
//   - the chat screen's rebuild after one streamed chunk, the other parses cached (a tenth);
//   - one streamed chunk through the feature on the main actor: the thread's lock, the append and
//     the signal, its file left to the background writer (a tenth).

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/AssistantKeys.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Intelligence/AIChangeProposalTemplates.hpp"
#include "app/Sources/Intelligence/AIChatFeature.hpp"
#include "app/Sources/Intelligence/AIChatView.hpp"
#include "app/Sources/Intelligence/MessageRow.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutorKey.hpp"
#include "bench/BenchGoal.hpp"
#include "bench/BenchHome.hpp"
#include "bench/FrameTiming.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Animator.hpp"

namespace {

constexpr double frameMs = 1000.0 / 120;
constexpr int runs = 31;

std::string answerText(int n) {
  const std::size_t length = 600 + static_cast<std::size_t>(n * 37) % 901;
  std::string text = "Here is what I would do with answer " + std::to_string(n) + ". ";
  while (text.size() < length) text += "Start with the report, then move the call to the afternoon and keep a short break. ";
  text.resize(length);
  if (n % 3 == 0) {
    text += "\nTaskIDs: task-" + std::to_string(n) + ", task-" + std::to_string(n + 1) + "\nEventIDs: event-" +
            std::to_string(n) + "\n\nActions:\n- Plan my day => Plan my day around my calendar\n- Later => Remind me later";
  }
  return text;
}

ZelCore::TaskDo fullTask(int n, const std::string& title, Platform::Date now) {
  Vorna::ProposedTaskFields fields;
  fields.id = "task-" + std::to_string(n);
  fields.title = title;
  fields.notes = "Notes for task " + std::to_string(n) + ": bring the figures of the last quarter and the draft.";
  fields.projectID = "project-" + std::to_string(n % 7);
  fields.sectionID = "section-" + std::to_string(n % 5);
  fields.reminder = now.addingTimeInterval(3600);
  fields.deadline = now.addingTimeInterval(86400);
  fields.startDate = now.addingTimeInterval(7200);
  fields.startDateIncludesTime = true;
  fields.endDate = now.addingTimeInterval(9000);
  fields.endDateIncludesTime = true;
  fields.now = now;
  return Vorna::makeProposedTask(fields);
}

std::vector<Vorna::AIChatMessage> dayThread(Platform::Date now) {
  std::vector<Vorna::AIChatMessage> messages;
  int answers = 0;
  int tools = 0;
  for (int i = 0; i < 200; ++i) {
    if (i % 10 == 0) {
      messages.emplace_back(Platform::UUID(), "What should I do about item " + std::to_string(i) + "?", true, now, std::nullopt);
    } else if (i % 5 == 3 && tools < 40) {
      Vorna::AIChangeProposal proposal;
      proposal.id = Platform::UUID();
      proposal.kind = Vorna::AIChangeProposalKind::taskUpdate;
      proposal.createdAt = now;
      proposal.beforeTask = fullTask(i, "Write the quarterly report", now);
      proposal.afterTask = fullTask(i, "Write the quarterly report with the new figures", now);
      messages = *Vorna::AIChatFeature::appendProposalBlock(messages, proposal, now);
      ++tools;
    } else {
      messages.emplace_back(Platform::UUID(), answerText(answers++), false, now, std::nullopt);
    }
  }
  return messages;
}

}  // namespace

int main(int, char** argv) {
  const VornaBench::TemporaryHome home;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  Platform::UI::Animator::shared().useManualClock(true);
  Platform::TestMainLoop loop;  // the main actor, run by hand
  auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::live);
  // No tool loop: the screen's showing would restore its session on this run's loop, which ends
  // before the dependency's value does.
  values.set<Vorna::OpenAIToolExecutorKey>(std::shared_ptr<Vorna::OpenAIToolExecutor>());
  Platform::DependencyValues::setProcessDefault(values);
  Vorna::loadEnglishStrings();

  const auto now = Platform::Date::now();
  const auto messages = dayThread(now);
  std::size_t characters = 0;
  for (const auto& message : messages) characters += message.text.size();
  std::printf("thread: %zu messages, %zu characters\n", messages.size(), characters);

  // Every message parsed afresh.
  std::size_t blocks = 0;
  const auto parse = VornaBench::measureRuns(runs, [&] { blocks = 0; }, [&] {
    for (const auto& message : messages) {
      if (!message.isFromUser) blocks += Vorna::MessageRow::parseContent(message.text).proposalBlocks.size();
    }
  });
  if (blocks != 40) {
    std::fprintf(stderr, "bench_chat: %zu proposal blocks parsed, not 40\n", blocks);
    return 1;
  }
  std::printf("cold parse of 200: %s\n", VornaBench::describe(parse).c_str());

  Platform::Shared thread(Vorna::SharedKeys::aiChatThread);
  thread.set(Vorna::AIChatThread(Platform::UUID(), messages, std::nullopt, now, now));
  auto store = Platform::makeStore<Vorna::AIChatFeature>(Vorna::AIChatFeature::State{});
  Vorna::AIChatView view({.store = store, .quickActionsSeed = 1});
  view.resize(464, 600);
  view.show();
  loop.runUntilIdle();
  QCoreApplication::sendPostedEvents();
  // The answer that streams: the last one from the assistant.
  auto streaming = std::find_if(messages.rbegin(), messages.rend(), [](const auto& m) {
    return !m.isFromUser && m.text.find("```") == std::string::npos;
  })->id;

  const auto rebuild = VornaBench::measureRuns(runs, [] {}, [&] {
    thread.withLock([&](Vorna::AIChatThread& t) {
      for (auto& message : t.messages) {
        if (message.id == streaming) message.text += "word ";
      }
    });
    loop.runUntilIdle();  // the signal, the rows' rebuild
    QCoreApplication::sendPostedEvents();  // and their layout
  });
  std::printf("rows' rebuild after one chunk: %s\n", VornaBench::describe(rebuild).c_str());

  view.hide();
  const auto chunk = VornaBench::measureRuns(runs, [&] { loop.runUntilIdle(); }, [&] {
    store.send(Vorna::AIChatFeature::StreamingChunk{streaming, "word "});
  });
  loop.runUntilIdle();
  std::printf("one streamed chunk on the main actor: %s\n", VornaBench::describe(chunk).c_str());

  store.send(Vorna::AIChatFeature::StopListening{});  // the listeners the screen's showing started
  loop.runUntilIdle();

  VornaBench::reportGoal("chat-parse-200-messages-cold", parse.median / frameMs, "frame", 1);
  VornaBench::reportGoal("chat-rows-rebuild-after-one-chunk", rebuild.median / frameMs, "frame", 0.1);
  VornaBench::reportGoal("chat-streaming-chunk-main-actor", chunk.median / frameMs, "frame", 0.1);
  return 0;
}
