/*
 * Turns the words of a shell command into one request, gets it answered, and maps the answer to
 * output and an exit status. Control goes from run() through parse() and perform() to print();
 * `--ask` leaves that path after parsing and goes to the prompt. perform() claims the data folder
 * first, and the outcome decides whether the request runs in this process or the answer comes back
 * from the running program. answer() is the receiving end of that handover. Both ends go through
 * IntentRunner, so failures carry the same codes wherever the request ran, and status() relies on
 * those codes.
 */
#include "app/Sources/Intents/IntentCommandLine.hpp"

#include <QCoreApplication>

#include <exception>
#include <filesystem>
#include <future>
#include <system_error>

#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/StoreUnavailableError.hpp"
#include "app/Sources/Intents/AddTaskPrompt.hpp"
#include "app/Sources/Intents/IntentRunner.hpp"
#include "app/Sources/Intents/VornaIntentError.hpp"
#include "platform/Base/AppPaths.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/Executors.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/SingleInstance/SingleInstance.hpp"

namespace Vorna {
namespace {

using Platform::IntentAnswer;
using Platform::IntentRequest;
using Verb = IntentRequest::Verb;

// A view over a whole literal, so data() ends in a null character. run() passes data() to fputs
// and to "%s", which a view of part of a string would break.
constexpr std::string_view usageText =
    "Usage: vorna intent add-task --title TEXT [--notes TEXT] [--project ID] [--json]\n"
    "       vorna intent add-task --ask\n"
    "       vorna intent projects|sections|task-lists [--id ID]... | [--search TEXT]\n"
    "       vorna intent tasks [--id ID]...\n"
    "Adds a task, or lists projects, sections, tasks or task lists as one JSON object per line.\n"
    "With no option a list gives its suggestions; --id picks entries, --search finds them by title.\n";

// Carries the bare reason; run() adds the "vorna: " prefix, the line break and the usage text.
std::unexpected<std::string> usageError(std::string why) { return std::unexpected(std::move(why)); }

// Runs the request in this process on a pool thread and waits for the answer.
IntentAnswer runHere(const IntentRequest& request) {
  static_cast<void>(Platform::Executors::pool());  // the pools outlive the store's strands
  std::shared_ptr<ModelActorDatabase> store;
  try {
    store = Platform::Dependency<SwiftDataKey>{}();
  } catch (const StoreUnavailableError& failure) {
    // status() does not list "store", so the command ends with 2 rather than 1.
    return IntentAnswer::failed("store", failure.what());
  }
  std::promise<IntentAnswer> ended;
  auto outcome = ended.get_future();
  // The lambda takes its state as parameters because a coroutine copies those into its frame,
  // while captures would die with the temporary closure. `&ended` points into this function, which
  // get() below keeps waiting for the value.
  Platform::spawn(Platform::Executors::pool(),
                  [](IntentRequest asked, std::shared_ptr<ModelActorDatabase> db,
                     std::promise<IntentAnswer>* done) -> Platform::Async<void> {
                    // run() turns a std::exception into a failure answer, so a value is set in
                    // that case too; without one, get() would go on waiting.
                    done->set_value(co_await IntentRunner::run(std::move(asked), std::move(db)));
                  }(request, store, &ended));
  return outcome.get();
}

}  // namespace

std::string_view IntentCommandLine::usage() { return usageText; }

// Reads the options from left to right and stops at the first error. A repeated `--id` adds an
// entry, while for a repeated `--title`, `--notes`, `--project` or `--search` the last value wins.
std::expected<IntentCommandLine::Command, std::string> IntentCommandLine::parse(
    const std::vector<std::string>& arguments) {
  if (arguments.empty()) return usageError("name a verb: add-task, projects, sections, task-lists or tasks");
  const auto verb = IntentRequest::verbNamed(arguments.front());
  if (!verb) return usageError("unknown verb '" + arguments.front() + "'");
  Command command;
  command.request.verb = *verb;
  const bool adding = *verb == Verb::addTask;
  bool hasTitle = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    std::string option = arguments[i];
    std::optional<std::string> value;
    // Splits at the first '=', so `--title=a=b` gives the option `--title` and the value `a=b`,
    // and `--title=` gives an empty value that still counts as given. The value is copied before
    // resize() cuts it off.
    if (const auto equals = option.find('='); option.starts_with("--") && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option.resize(equals);
    }
    const bool takesValue = option == "--title" || option == "--notes" || option == "--project" ||
                            option == "--id" || option == "--search";
    if (takesValue && !value) {
      if (i + 1 >= arguments.size()) return usageError(option + " needs a value");
      // Takes the next word whatever it looks like: `--title --json` makes "--json" the title.
      value = arguments[++i];
    } else if (!takesValue && value) {
      // Also reached by an unknown option written with '=', such as `--foo=1`, before its name is
      // checked.
      return usageError(option + " takes no value");
    }
    // The branches that read *value rely on their option being listed in takesValue, which
    // guarantees a value by now. A new option with a value has to be added in both places.
    if (adding && option == "--title") {
      command.request.title = *value;
      // Kept apart from the title's text, so `--title ""` counts as given and passes the check
      // after the loop.
      hasTitle = true;
    } else if (adding && option == "--notes") {
      command.request.notes = *value;
    } else if (adding && option == "--project") {
      command.request.project = *value;
    } else if (adding && option == "--json") {
      command.json = true;
    } else if (adding && option == "--ask") {
      command.ask = true;
    } else if (!adding && option == "--id") {
      command.request.ids.push_back(*value);
    } else if (!adding && option == "--search" && *verb != Verb::tasks) {
      command.request.search = *value;
    } else {
      return usageError("'" + option + "' is not an option of " + arguments.front());
    }
  }
  if (adding && command.ask && (hasTitle || command.request.notes || command.request.project || command.json)) {
    return usageError("--ask takes no other option");
  }
  if (adding && !command.ask && !hasTitle) return usageError("add-task needs --title TEXT or --ask");
  if (!command.request.ids.empty() && command.request.search) return usageError("give --id or --search, not both");
  // Measures the serialized line rather than the typed texts, so whatever line() adds counts
  // towards the limit. The prefix that perform() puts in front does not.
  if (command.request.line().size() > IntentRequest::maximumBytes) {
    return usageError("the request is longer than 64 KiB");
  }
  return command;
}

// Codes not named here fall through to 2, among them "store", "reply" and "notAnswering". A new
// VornaIntentError case therefore exits with 2 until it joins the list.
int IntentCommandLine::status(const IntentAnswer& answer) {
  if (!answer.failure) return success;
  const auto& code = answer.failure->code;
  if (code == "usage") return failed;
  for (const auto error : {VornaIntentError::Code::projectNotFound, VornaIntentError::Code::sectionNotFound,
                           VornaIntentError::Code::taskNotFound, VornaIntentError::Code::emptyQuery,
                           VornaIntentError::Code::emptyTitle}) {
    if (code == VornaIntentError::name(error)) return failed;
  }
  return unavailable;
}

// A list answer has no dialog, so it prints its JSON lines with or without `json`; an added task
// has both, and `json` picks the task's line. An empty list prints nothing and still succeeds.
int IntentCommandLine::print(const IntentAnswer& answer, bool json, std::FILE* out, std::FILE* err) {
  if (answer.failure) {
    std::fprintf(err, "vorna: %s\n", answer.failure->description.c_str());
    return status(answer);
  }
  if (answer.dialog && !json) {
    std::fprintf(out, "%s\n", answer.dialog->c_str());
  } else {
    for (const auto& entity : answer.entities) std::fprintf(out, "%s\n", entity.c_str());
  }
  std::fflush(out);
  return success;
}

IntentAnswer IntentCommandLine::perform(const IntentRequest& request) {
  std::error_code error;
  const auto data = Platform::AppPaths::dataDirectory();
  // A folder that already exists sets no error, so repeated calls pass.
  std::filesystem::create_directories(data, error);
  if (error) return IntentAnswer::failed("store", "cannot create the data folder " + data.string() + ": " + error.message());

  const auto line = std::string(Platform::SingleInstance::intentPrefix) + request.line();
  // `claim` stays in scope until this function returns, so it outlives the runHere() call below.
  // Releasing it earlier would let another process open the store meanwhile.
  auto claim = Platform::SingleInstance::claim(data, line, Platform::SingleInstance::defaultTimeout, false);
  switch (claim.outcome) {
    case Platform::SingleInstance::Outcome::first:
      // Nobody runs: this process holds the lock (a window start waits) while it uses the store.
      return runHere(request);
    case Platform::SingleInstance::Outcome::handedOver: {
      auto answer = IntentAnswer::parse(claim.answer);
      if (!answer) return IntentAnswer::failed("reply", "the running Vorna's answer could not be read: " + answer.error());
      return std::move(*answer);
    }
    case Platform::SingleInstance::Outcome::refused:
      // Coded "usage", so the exit status is 1, unlike the unreadable and missing answers, which
      // give 2.
      return IntentAnswer::failed("usage", "the running Vorna refused the request");
    case Platform::SingleInstance::Outcome::notAnswering:
      break;
  }
  return IntentAnswer::failed("notAnswering", "Vorna is running but not answering");
}

// Help is recognised only as the first word and goes to stdout with status 0; `projects --help` is
// a usage error, printed to stderr with status 1.
int IntentCommandLine::run(int argc, char** argv, const std::vector<std::string>& arguments) {
  if (!arguments.empty() && (arguments.front() == "--help" || arguments.front() == "-h")) {
    std::fputs(usageText.data(), stdout);
    return success;
  }
  const auto command = parse(arguments);
  if (!command) {
    std::fprintf(stderr, "vorna: %s\n%s", command.error().c_str(), usageText.data());
    return failed;
  }
  // Leaves before the QCoreApplication below is built: Qt allows one application object at a time,
  // and a QCoreApplication cannot show windows.
  if (command->ask) return AddTaskPrompt::run(argc, argv);
  int status = success;
  {
    QCoreApplication application(argc, argv);
    status = print(perform(command->request), command->json, stdout, stderr);
  }
  // Comes after the block, so perform() has returned and the application object is gone before the
  // executors stop.
  Platform::Executors::shutdown();
  return status;
}

void IntentCommandLine::answer(const std::string& requestLine, std::shared_ptr<ModelActorDatabase> store,
                               std::function<void(std::string)> reply) {
  auto request = IntentRequest::parse(requestLine);
  if (!request) {
    // This reply is sent before answer() returns; the one below comes later, from the coroutine.
    reply(IntentAnswer::failed("usage", "the request could not be read: " + request.error()).line());
    return;
  }
  // The store and the reply are moved into the coroutine's frame, because answer() returns while
  // the request may still be running. The inner block can refer to the local answer since the
  // coroutine waits for that block to finish.
  Platform::spawn(Platform::MainActor::executor(),
                  [](IntentRequest parsed, std::shared_ptr<ModelActorDatabase> db,
                     std::function<void(std::string)> send) -> Platform::Async<void> {
                    const auto answer =
                        co_await IntentRunner::run(std::move(parsed), std::move(db), IntentRunner::Host::runningProgram);
                    // The connection lives on the main thread; the answer is written there.
                    co_await Platform::MainActor::run([&] { send(answer.line()); });
                  }(std::move(*request), std::move(store), std::move(reply)));
}

}  // namespace Vorna
