#pragma once

#include <cstdio>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Intents/IntentAnswer.hpp"
#include "platform/Intents/IntentRequest.hpp"

namespace Vorna {

class ModelActorDatabase;

// `vorna intent VERB [OPTIONS]`: adds a task or lists projects, sections, tasks and the task
// lists an applet can show. The running program runs the request (the store has one writer);
// with none running, the command holds the data folder's lock, opens the store itself and ends.
// Output is one compact JSON object per line on stdout; errors are one line on stderr.
struct IntentCommandLine {
  // Exit statuses.
  static constexpr int success = 0;
  static constexpr int failed = 1;       // an intent's error or a usage error
  static constexpr int unavailable = 2;  // no store, or a running program that does not answer

  struct Command {
    Platform::IntentRequest request;
    bool json = false;  // add-task prints the task's line instead of the dialog
    bool ask = false;   // add-task asks for the title in a small window
  };

  static std::string_view usage();
  // The words after "intent"; the error is the line to print.
  static std::expected<Command, std::string> parse(const std::vector<std::string>& arguments);
  // Prints an answer as the command's output and gives the exit status.
  static int print(const Platform::IntentAnswer& answer, bool json, std::FILE* out, std::FILE* err);
  // The exit status an answer ends the command with.
  static int status(const Platform::IntentAnswer& answer);

  // Hands the request to the running program or runs it here; gives the answer and whether the
  // store or the running program could not be reached (then the answer is a failure saying so).
  static Platform::IntentAnswer perform(const Platform::IntentRequest& request);

  // The whole verb (`arguments` are the words after "intent"), without a window unless `--ask`.
  static int run(int argc, char** argv, const std::vector<std::string>& arguments);

  // The running program's side: reads a request line, runs it on the main actor and answers once.
  // A request that does not read is answered with a usage failure and changes nothing.
  static void answer(const std::string& requestLine, std::shared_ptr<ModelActorDatabase> store,
                     std::function<void(std::string)> reply);
};

}  // namespace Vorna
