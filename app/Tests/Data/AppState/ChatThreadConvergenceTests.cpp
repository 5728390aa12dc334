// The assistant's conversation on three computers of one account, run by seeded random sequences:
// messages sent and their answers streaming in, proposals posted, accepted and rejected, the
// conversation deleted, summaries made, programs restarted, and the cloud's copies heard late,
// with saves crossing (one computer's read of the cloud before another's write, its write after).
// Each computer follows the rules its cloud client follows: a save reads the cloud's copy, joins it
// into the local thread and writes the join; a heard copy joins the local thread, and a save
// follows when the copy lacks something of it. Once everything heard has been heard and every save
// is done, every computer and the cloud hold the same thread, nothing deleted is anywhere, and
// every decided proposal reads decided everywhere.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/Sources/Data/Models/AIChatThread.hpp"

namespace Vorna::ChatThreadConvergenceTesting {
namespace {

const Platform::UUID threadID = *Platform::UUID::fromString("6F9619FF-8B86-D011-B42D-00C04FC964FF");

std::string proposalText(const Platform::UUID& id, std::string_view status) {
  return "```proposal\n{\"id\": \"" + id.uuidString() + "\", \"kind\": \"taskCreate\", \"status\": \"" +
         std::string(status) + "\"}\n```";
}

// One computer: its thread (kept in its file across restarts), the copies its listener has yet to
// deliver, and its two writers (the chat's saver and the listener's save), each either idle or
// between its read of the cloud and its write.
struct Computer {
  AIChatThread thread{threadID, {}, std::nullopt, Platform::Date(0), AIChatThread::neverUpdated};
  std::deque<AIChatThread> heard;
  bool saveWanted = false;
  std::optional<AIChatThread> saving;     // the saver's join, waiting to be written
  bool resaveWanted = false;
  std::optional<AIChatThread> resaving;   // the listener's join, waiting to be written
};

class ChatThreadConvergence : public ::testing::TestWithParam<std::uint64_t> {
 protected:
  std::mt19937_64 random;
  std::vector<Computer> computers = std::vector<Computer>(3);
  std::optional<AIChatThread> cloud;
  double clock = 1000;
  std::set<Platform::UUID> sent;                  // every message ever made
  std::map<Platform::UUID, double> made;          // and when
  double lastDelete = -1;                         // the latest delete, by the clock
  std::map<Platform::UUID, bool> decided;         // proposal id: accepted (true) or rejected
  std::vector<Platform::UUID> answers;            // answers that may grow

  Platform::Date tick() { return Platform::Date(clock += 1); }
  int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

  void changed(Computer& computer) {
    computer.thread.updatedAt = Platform::Date(clock);
    computer.saveWanted = true;
  }

  // What the cloud's copy is once written, and every listener (the writer's too) hears it later.
  void write(const AIChatThread& thread) {
    cloud = thread;
    for (auto& computer : computers) computer.heard.push_back(thread);
  }
  // A save's first half: the cloud's copy read and joined, locally too.
  AIChatThread readAndJoin(Computer& computer) {
    if (cloud) computer.thread = computer.thread.joining(*cloud);
    return computer.thread;
  }
  void hear(Computer& computer) {
    const auto copy = computer.heard.front();
    computer.heard.pop_front();
    computer.thread = computer.thread.joining(copy);
    if (copy.lacksAnyOf(computer.thread)) computer.resaveWanted = true;
  }

  void send(Computer& computer) {
    const auto now = tick();
    Platform::UUID question, answer;
    computer.thread.messages.emplace_back(question, "question " + std::to_string(sent.size()), true, now, std::nullopt);
    computer.thread.messages.emplace_back(answer, "", false, now, std::nullopt);
    for (const auto& id : {question, answer}) {
      sent.insert(id);
      made[id] = clock;
    }
    answers.push_back(answer);
    changed(computer);
  }
  void grow(Computer& computer) {
    for (auto& message : computer.thread.messages) {
      if (message.isFromUser || message.text.starts_with("```")) continue;
      if (std::find(answers.begin(), answers.end(), message.id) == answers.end()) continue;
      if (message.text.size() > 40 || pick(2) == 0) continue;
      message.text += "word ";
      tick();
      changed(computer);
      return;
    }
  }
  void propose(Computer& computer) {
    const auto now = tick();
    Platform::UUID id;
    computer.thread.messages.emplace_back(id, proposalText(id, "pending"), false, now, std::nullopt);
    sent.insert(id);
    made[id] = clock;
    changed(computer);
  }
  // The user decides a proposal this computer shows pending.
  void decide(Computer& computer, bool accept) {
    for (auto& message : computer.thread.messages) {
      if (message.text != proposalText(message.id, "pending")) continue;
      message.text = proposalText(message.id, accept ? "accepted" : "rejected");
      if (!decided.contains(message.id) || accept) decided[message.id] = accept || decided[message.id];
      tick();
      changed(computer);
      return;
    }
  }
  void remove(Computer& computer) {
    const auto now = tick();
    computer.thread.messages.clear();
    computer.thread.summary.reset();
    computer.thread.clearedAt = now;
    lastDelete = clock;
    changed(computer);
  }
  void summarise(Computer& computer) {
    if (computer.thread.messages.empty()) return;
    tick();
    computer.thread.summary = "summary at " + std::to_string(static_cast<long long>(clock));
    changed(computer);
  }
  // Killed and started again: what its listener had not delivered and its writes on their way are
  // gone; its thread is in its file; the start's full sync reads the cloud's copy.
  void restart(Computer& computer) {
    computer.heard.clear();
    if (computer.saving) computer.saveWanted = true;
    computer.saving.reset();
    computer.resaving.reset();
    computer.resaveWanted = false;
    if (cloud) {
      computer.heard.push_back(*cloud);
      hear(computer);
    }
  }

  // One step of a writer: a wanted save reads, a read save writes.
  static bool stepWriter(ChatThreadConvergence& run, Computer& computer, bool& wanted, std::optional<AIChatThread>& joined) {
    if (joined) {
      run.write(*joined);
      joined.reset();
      return true;
    }
    if (!wanted) return false;
    wanted = false;
    joined = run.readAndJoin(computer);
    return true;
  }

  void randomStep() {
    auto& computer = computers[static_cast<std::size_t>(pick(3))];
    switch (pick(12)) {
      case 0: send(computer); break;
      case 1: grow(computer); break;
      case 2: propose(computer); break;
      case 3: decide(computer, true); break;
      case 4: decide(computer, false); break;
      case 5: if (pick(3) == 0) remove(computer); break;
      case 6: summarise(computer); break;
      case 7: if (pick(3) == 0) restart(computer); break;
      case 8:
      case 9: if (!computer.heard.empty()) hear(computer); break;
      case 10: stepWriter(*this, computer, computer.saveWanted, computer.saving); break;
      default: stepWriter(*this, computer, computer.resaveWanted, computer.resaving); break;
    }
  }

  // Until nothing is left to hear or to write.
  bool settle() {
    for (int round = 0; round < 10'000; ++round) {
      bool any = false;
      for (auto& computer : computers) {
        if (!computer.heard.empty()) {
          hear(computer);
          any = true;
        }
        any = stepWriter(*this, computer, computer.saveWanted, computer.saving) || any;
        any = stepWriter(*this, computer, computer.resaveWanted, computer.resaving) || any;
      }
      if (!any) return true;
    }
    return false;
  }

  static std::string shown(const AIChatThread& thread) {
    std::string text = "summary: " + thread.summary.value_or("none") + "\n";
    for (const auto& message : thread.messages) text += message.id.uuidString().substr(0, 8) + " " + message.text + "\n";
    return text;
  }

  void check(std::uint64_t seed) {
    ASSERT_TRUE(settle()) << "seed " << seed << ": the computers never stopped writing";
    ASSERT_TRUE(cloud) << "seed " << seed;
    for (std::size_t index = 0; index < computers.size(); ++index) {
      const auto& thread = computers[index].thread;
      EXPECT_EQ(thread.messages, cloud->messages) << "seed " << seed << ", computer " << index << ":\n"
                                                  << shown(thread) << "the cloud:\n" << shown(*cloud);
      EXPECT_EQ(thread.summary, cloud->summary) << "seed " << seed << ", computer " << index;
      EXPECT_EQ(thread.clearedAt, cloud->clearedAt) << "seed " << seed << ", computer " << index;
    }
    for (const auto& message : cloud->messages) {
      EXPECT_GT(made.at(message.id), lastDelete) << "seed " << seed << ": a deleted message is back: " << message.text;
      if (const auto found = decided.find(message.id); found != decided.end()) {
        EXPECT_EQ(message.text, proposalText(message.id, found->second ? "accepted" : "rejected"))
            << "seed " << seed << ": a decided proposal reads otherwise";
      }
    }
    if (cloud->summary) {
      EXPECT_GT(std::stod(cloud->summary->substr(std::string("summary at ").size())), lastDelete)
          << "seed " << seed << ": a deleted conversation's summary is back";
    }
  }
};

TEST_P(ChatThreadConvergence, seededRunsEndWithOneThreadEverywhere) {
  const auto seed = GetParam();
  random.seed(seed);
  for (int step = 0; step < 400; ++step) randomStep();
  check(seed);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ChatThreadConvergence, ::testing::Range<std::uint64_t>(1, 41));

}  // namespace
}  // namespace Vorna::ChatThreadConvergenceTesting
