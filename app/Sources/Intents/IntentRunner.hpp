#pragma once

#include <memory>

#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Intents/IntentAnswer.hpp"
#include "platform/Intents/IntentRequest.hpp"

namespace Vorna {

class ModelActorDatabase;

// Runs one command-line request against the store, in this process or in the running program:
// the queries give their entities, add-task adds through AddTaskIntent and gives the dialog and
// the task. An intent's error becomes a failure named after its case; a store error one coded
// "store". Ids only select among the records read; they never reach the store's queries.
struct IntentRunner {
  // Where it runs: the running program also uploads an added task at once; a process of its own
  // leaves that to the program's next pull, which sends what the cloud lacks.
  enum class Host { ownProcess, runningProgram };
  [[nodiscard]] static Platform::Async<Platform::IntentAnswer> run(Platform::IntentRequest request,
                                                                   std::shared_ptr<ModelActorDatabase> store,
                                                                   Host host = Host::ownProcess);
};

}  // namespace Vorna
