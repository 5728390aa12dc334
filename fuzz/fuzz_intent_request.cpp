// A request line of `vorna intent` as the running program reads it. A refused request is answered
// with a usage failure and writes nothing; an accepted one reads back from its own line, and the
// queries, run on a small stored workspace, answer with a line the command can read and leave the
// store as it was.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Intents/IntentCommandLine.hpp"
#include "app/Sources/Intents/IntentRunner.hpp"
#include "fuzz/FuzzSupport.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Persistence/ModelConfiguration.hpp"
#include "platform/Shared/SharedTesting.hpp"

namespace {

using namespace Vorna;
using Platform::IntentAnswer;
using Platform::IntentRequest;

struct Workspace {
  Platform::SharedTesting::TemporaryHome home;
  Platform::TestMainLoop loop;
  std::shared_ptr<ModelActorDatabase> db = std::make_shared<ModelActorDatabase>(
      Platform::ModelContainer(SDSchemaV1::schema(), Platform::ModelConfiguration::inMemory()));

  Workspace() {
    loadEnglishStrings();
    loop.runToCompletion(db->addProject(
        ZelCore::Project("", false, "54CE44", std::nullopt, "", "folder", "P1", 0, false, false, "", {}, "Work")));
    loop.runToCompletion(db->addSection(ZelCore::ProjectSection("", false, "S1", 0, false, "P1", "Calls")));
    ZelCore::TaskDo::Fields fields;
    fields.id = "T1";
    fields.title = "Call the bank";
    fields.projectID = "P1";
    fields.sectionID = "S1";
    loop.runToCompletion(db->addTask(ZelCore::TaskDo(std::move(fields))));
  }
  std::size_t taskCount() { return loop.runToCompletion(db->fetchAllTasks()).size(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Vorna::Fuzz::check;
  static Workspace workspace;
  const std::string input(Vorna::Fuzz::text(data, size));
  const auto request = IntentRequest::parse(input);
  if (!request) {
    std::optional<std::string> answer;
    IntentCommandLine::answer(input, workspace.db, [&](std::string line) { answer = std::move(line); });
    workspace.loop.runUntilIdle();
    check(answer.has_value(), "a refused request is answered at once");
    const auto read = IntentAnswer::parse(*answer);
    check(read && read->failure && read->failure->code == "usage", "a refused request is a usage failure");
    check(workspace.taskCount() == 1, "a refused request writes nothing");
    return 0;
  }
  const auto again = IntentRequest::parse(request->line());
  check(again && *again == *request, "an accepted request reads back from its own line");
  if (request->verb == IntentRequest::Verb::addTask) return 0;  // a write: not run on the shared workspace
  const auto answer = workspace.loop.runToCompletion(IntentRunner::run(*request, workspace.db));
  const auto read = IntentAnswer::parse(answer.line());
  check(read.has_value(), "the command reads every answer the program writes");
  check(workspace.taskCount() == 1, "a query writes nothing");
  return 0;
}
