/*
 * Turns one request into one answer. run() hands it to dispatch(), which picks addTask() or, for
 * the listing verbs, query() with the matching query type; listing() then writes the entities as
 * JSON lines. Errors travel up as exceptions and become coded failures in run(), so the steps
 * below it need no error handling of their own.
 */
#include "app/Sources/Intents/IntentRunner.hpp"

#include <exception>
#include <string>
#include <vector>

#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Intents/AddTaskIntent.hpp"
#include "app/Sources/Intents/ProjectQuery.hpp"
#include "app/Sources/Intents/SectionQuery.hpp"
#include "app/Sources/Intents/TaskListWidgetQuery.hpp"
#include "app/Sources/Intents/TaskQuery.hpp"
#include "app/Sources/Intents/VornaIntentError.hpp"
#include "platform/Base/ExceptionDescription.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna {
namespace {

using Platform::IntentAnswer;
using Platform::IntentRequest;
using Verb = IntentRequest::Verb;

// Works for any entity with a jsonLine(). No entities gives an empty answer without a failure, so
// an unknown id in a list request is not an error.
template <class Entity>
IntentAnswer listing(const std::vector<Entity>& entities) {
  IntentAnswer answer;
  for (const auto& entity : entities) answer.entities.push_back(entity.jsonLine());
  return answer;
}

// A query in its three forms: by ids, by a search, or its suggestions.
template <class Query>
Platform::Async<IntentAnswer> query(const Query& query, const IntentRequest& request) {
  // Ids win when a request carries both forms, though the command line refuses that pair.
  if (!request.ids.empty()) co_return listing(co_await query.entities(request.ids));
  // Checked at compile time: for a query type without entitiesMatching() the search branch does
  // not exist, and a search in the request is ignored in favour of the suggestions.
  if constexpr (requires { query.entitiesMatching(std::string()); }) {
    if (request.search) co_return listing(co_await query.entitiesMatching(*request.search));
  }
  co_return listing(co_await query.suggestedEntities());
}

// `request` refers into dispatch()'s frame, which stays suspended until this coroutine ends.
Platform::Async<IntentAnswer> addTask(const IntentRequest& request, std::shared_ptr<ModelActorDatabase> store,
                                      IntentRunner::Host host) {
  AddTaskIntent intent(store);
  intent.uploadsAtOnce = host == IntentRunner::Host::runningProgram;
  intent.taskTitle = request.title;
  intent.notes = request.notes;
  if (request.project) {
    // The project resolves as a chosen entity does: only a selectable project is one, so an open
    // task never lands in the completed or deleted list or in a completed project.
    std::vector<std::string> identifiers{*request.project};  // named: a braced list in a co_await trips g++ 12
    const ProjectQuery query(store);  // lives while its lookup runs
    auto found = co_await query.entities(std::move(identifiers));
    // Thrown before perform(), so an unknown project adds no task rather than one filed elsewhere.
    if (found.empty()) throw VornaIntentError(VornaIntentError::Code::projectNotFound);
    intent.project = std::move(found.front());
  }
  const auto result = co_await intent.perform();
  IntentAnswer answer;
  // Both forms are filled in; the printing side chooses between the dialog and the task's line.
  answer.dialog = result.dialog;
  answer.entities.push_back(result.value.jsonLine());
  co_return answer;
}

Platform::Async<IntentAnswer> dispatch(IntentRequest request, std::shared_ptr<ModelActorDatabase> store,
                                       IntentRunner::Host host) {
  switch (request.verb) {
    case Verb::addTask:
      co_return co_await addTask(request, store, host);
    case Verb::projects:
      // The temporary query lives until the whole co_await expression ends, so query() can take it
      // by reference.
      co_return co_await query(ProjectQuery(store), request);
    case Verb::sections:
      co_return co_await query(SectionQuery(store), request);
    case Verb::taskLists:
      co_return co_await query(TaskListWidgetQuery(store), request);
    case Verb::tasks:
      co_return co_await query(TaskQuery(store), request);
  }
  co_return IntentAnswer::failed("usage", "Unknown verb.");
}

}  // namespace

Platform::Async<IntentAnswer> IntentRunner::run(IntentRequest request, std::shared_ptr<ModelActorDatabase> store,
                                                Host host) {
  // The try block returns on success, so getting past it means a handler has filled this in, which
  // the dereference at the end needs.
  std::optional<IntentAnswer> failure;
  try {
    co_return co_await dispatch(std::move(request), std::move(store), host);
  } catch (const VornaIntentError& error) {
    // This handler comes first so that an intent's error keeps its own code, which decides between
    // exit status 1 and 2.
    failure = IntentAnswer::failed(std::string(VornaIntentError::name(error.code())), error.errorDescription());
  } catch (const std::exception& error) {
    Platform::Logger{"Intents"}.error("An intent request failed on the store: {}",
                                      Platform::priv(Platform::describeException(std::current_exception())));
    failure = IntentAnswer::failed("store", error.what());
  }
  co_return std::move(*failure);
}

}  // namespace Vorna
