#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Concurrency/Async.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/OnDeviceModel/LanguageModel.hpp"

namespace Vorna::Testing {

// A language model that plays what the test scripts: a reply, an error, or no answer (held past
// the time-out), and whether it is available at all.
class ScriptedModel final : public Platform::LanguageModel {
 public:
  explicit ScriptedModel(std::shared_ptr<Platform::TestClock> clock)
      : LanguageModel([] { return Settings{}; }), clock_(std::move(clock)) {}

  struct Reply {
    std::optional<std::string> text;  // none: fails
    bool held = false;
  };

  Platform::Async<std::optional<std::string>> availability() override {
    co_return available ? std::optional<std::string>("local") : std::nullopt;
  }
  Platform::Async<std::string> respond(std::string instruction, std::string prompt) override {
    instructions.push_back(std::move(instruction));
    prompts.push_back(std::move(prompt));
    if (onRespond) onRespond();
    const Reply reply = replies.empty() ? Reply{defaultReply} : replies.front();
    if (!replies.empty())
      replies.pop_front();
    if (reply.held) {
      auto sleeping = clock_->sleep(std::chrono::seconds(3600));
      co_await std::move(sleeping);
    }
    if (!reply.text)
      throw std::runtime_error("model failed");
    co_return *reply.text;
  }

  std::string defaultReply = R"({"title":"Soon","body":"Your event starts soon."})";
  bool available = true;
  std::deque<Reply> replies;
  // Runs while the model is asked, as a user's change made during the wait.
  std::function<void()> onRespond;
  std::vector<std::string> instructions;
  std::vector<std::string> prompts;

 private:
  std::shared_ptr<Platform::TestClock> clock_;
};

}  // namespace Vorna::Testing
