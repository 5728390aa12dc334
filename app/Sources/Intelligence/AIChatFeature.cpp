/*
 * Turns the chat's actions into state changes and effects. Sending adds the question and an empty
 * answer message, then starts an effect whose chunks come back as actions bearing that message's
 * id; the finishing action clears the activity, saves and has the summary read. A second,
 * long-running effect restores the executor's session and then turns tool notifications into
 * actions. The thread is shared and changed under its lock, while the other state changes only in
 * the reducer. Proposal decisions are passed to `Review`.
 */
#include "platform/Concurrency/Asio.hpp"

#include "app/Sources/Intelligence/AIChatFeature.hpp"

#include <algorithm>
#include <iterator>
#include <ranges>
#include <utility>

#include "app/Sources/Data/Models/AssistantServiceError.hpp"
#include "app/Sources/Data/Models/AssistantServiceSettings.hpp"
#include "app/Sources/Data/Models/KeychainHelper.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Intelligence/AIChatFeature+Review.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutor.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutorErrors.hpp"
#include "platform/Base/Calendar.hpp"
#include "platform/Base/Json.hpp"
#include "platform/ChatCompletions/ChatCompletionsErrors.hpp"
#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/EffectRun.hpp"
#include "platform/Http/HttpError.hpp"

namespace Vorna {
namespace {

using F = AIChatFeature;
using Send = Platform::Send<F::Action>;

constexpr std::string_view willExecute = "ai.tool.willExecute";
constexpr std::string_view didFinish = "ai.tool.didFinish";

std::string chunkFailure(const std::exception_ptr& error) {
  // Ends up as text in the answer message, so it is worded for the reader of the chat.
  return std::string(F::failureText) + "\n" + F::failureReason(error);
}

// Streams one answer. The client's chunks come on its own task; they are handed over here in
// order, so each becomes one `streamingChunk` delivered on the main actor.
Platform::Async<void> produce(AIChatClient client, Platform::UUID chatID, std::string text,
                              std::shared_ptr<Platform::NotificationCenter> chunks) {
  try {
    // The callback is an ordinary function and cannot await, so it just posts; the loop in
    // `answer` does the sending.
    auto streaming = client.stream(chatID, std::move(text), [chunks](std::string chunk) {
      chunks->post("chunk", Platform::Json{{"text", std::move(chunk)}});
    });
    co_await std::move(streaming);
    // The end mark goes through the same queue as the text, so it is read after the last chunk.
    chunks->post("chunk", Platform::Json{{"end", true}});
  } catch (...) {
    const auto error = std::current_exception();
    if (Platform::isCancellation(error)) throw;
    // The failure travels as data and not as an exception. `answer` can then show it and still
    // send `StreamingFinished`, without which the chat would stay in its typing state.
    chunks->post("chunk", Platform::Json{{"end", true}, {"failure", chunkFailure(error)}});
  }
}

Platform::Async<void> answer(Send send, AIChatClient client, std::shared_ptr<OpenAIToolExecutor> executor,
                             Platform::UUID chatID, std::string text, Platform::UUID answerID,
                             std::optional<Platform::Date> clearedAt) {
  if (executor) {
    // A delete that reached the thread from another computer since the chat last appeared.
    auto following = executor->followDelete(chatID, clearedAt);
    co_await std::move(following);
    // Finished before `text` is moved into `produce` below.
    auto considering = executor->considerStaticMemoryExtraction(text, chatID);
    co_await std::move(considering);
  }
  // A center of its own for this answer, so the chunks of another answer cannot get into its
  // queue.
  auto chunks = std::make_shared<Platform::NotificationCenter>();
  // Taken before `produce` is started, so there is a queue waiting when the first chunk is posted.
  auto queue = chunks->queue("chunk");
  Platform::TaskGroup<void> group;
  // Runs beside the loop below, so chunks are sent on while the rest is still being streamed.
  group.add(produce(std::move(client), chatID, std::move(text), chunks));
  for (;;) {
    auto next = queue->next();
    const auto signal = co_await std::move(next);
    const auto& payload = signal.payload;
    if (payload.contains("end")) {
      // {"text": "Hi "} sends one chunk and the loop goes on; {"end": true, "failure": …} sends
      // the failure as a last chunk and leaves the loop.
      if (payload.contains("failure")) {
        auto sending = send(F::StreamingChunk{answerID, payload["failure"].get<std::string>()});
        co_await std::move(sending);
      }
      break;
    }
    auto sending = send(F::StreamingChunk{answerID, payload["text"].get<std::string>()});
    co_await std::move(sending);
  }
  // Waits for `produce` to return before the answer is declared finished.
  while (true) {
    auto finishing = group.next();
    if (!co_await std::move(finishing)) break;
  }
  auto finished = send(F::StreamingFinished{answerID});
  co_await std::move(finished);
}

Platform::Async<void> readSummary(Send send, std::shared_ptr<OpenAIToolExecutor> executor,
                                  Platform::Shared<AIChatThread> thread) {
  if (!executor) co_return;
  // One snapshot, so the id and the clearing date belong to the same state of the thread.
  const auto current = thread.value();
  // A delete heard while the answer was on its way takes the summary with it.
  auto following = executor->followDelete(current.id, current.clearedAt);
  co_await std::move(following);
  auto reading = executor->summary(current.id);
  auto summary = co_await std::move(reading);
  // Having no summary sends no action, so the one the thread holds stays.
  if (!summary) co_return;
  auto sending = send(F::UpdateThreadSummary{std::move(summary)});
  co_await std::move(sending);
}

Platform::Async<void> resetSession(Send, std::shared_ptr<OpenAIToolExecutor> executor, Platform::UUID chatID) {
  if (!executor) co_return;
  auto resetting = executor->resetSession(chatID);
  co_await std::move(resetting);
}

Platform::Async<void> checkSetup(Send send) {
  // Assumed to be set up until the opposite is certain: only a definite "no key" asks for setup,
  // and any other keyring error leaves this true.
  bool isSetUp = true;
  try {
    (void)AssistantServiceSettings::current().serviceKey();  // a keyring read: never on the GUI thread
  } catch (const KeychainHelper::KeychainError& error) {
    isSetUp = error.errorCase() != KeychainHelper::KeychainError::Case::noApiKey;
  } catch (const std::exception&) {
    // A keyring that cannot be read says so when a message is sent.
  }
  auto sending = send(F::SetupChecked{isSetUp});
  co_await std::move(sending);
}

// `name` is a view kept across awaits, so it has to refer to text that outlives the loop, as the
// constants passed by `listen` do.
Platform::Async<void> listenTo(Send send, std::shared_ptr<Platform::SignalQueue> queue, std::string_view name) {
  for (;;) {
    auto next = queue->next();
    const auto signal = co_await std::move(next);
    std::optional<F::Action> action;
    if (name == willExecute) {
      // The label is worked out before sending, so the reducer does not need to know the payload's
      // form.
      action = F::ToolActivityStart{F::activityLabel(signal.payload)};
    } else if (name == didFinish) {
      // The reducer counts the ends and does not read this text.
      action = F::ToolActivityEnd{"done"};
    } else if (name == F::reviewClearedNotification) {
      action = F::ReviewCleared{};
    }
    // A name that none of the branches know gives no action, and its signal is dropped.
    if (!action) continue;
    auto sending = send(std::move(*action));
    co_await std::move(sending);
  }
}

Platform::Async<void> listen(Send send, std::shared_ptr<OpenAIToolExecutor> executor,
                             Platform::Shared<AIChatThread> thread, std::vector<Platform::ChatMessage> transcript,
                             std::optional<std::string> summary, std::optional<Platform::Date> clearedAt) {
  // Collecting starts before the restore, so a signal posted meanwhile is not lost.
  auto& center = Platform::NotificationCenter::defaultCenter();
  auto tools = center.queue(std::string(willExecute));
  auto finishes = center.queue(std::string(didFinish));
  auto cleared = center.queue(std::string(F::reviewClearedNotification));
  if (executor) {
    // Awaited before the signal loops start; what is posted in the meantime waits in the three
    // queues.
    auto restoring = executor->restoreSession(thread.value().id, std::move(transcript), std::move(summary),
                                              OpenAIToolExecutor::SessionUse::chat, clearedAt);
    co_await std::move(restoring);
  }
  // One loop per queue, side by side, so a quiet queue does not hold up the signals of the others.
  Platform::TaskGroup<void> group;
  group.add(listenTo(send, tools, willExecute));
  group.add(listenTo(send, finishes, didFinish));
  group.add(listenTo(send, cleared, F::reviewClearedNotification));
  // The loops have no end of their own, so this wait keeps the listening effect alive until it is
  // cancelled or one of them fails.
  while (true) {
    auto next = group.next();
    if (!co_await std::move(next)) break;
  }
}

void appendMessage(Platform::Shared<AIChatThread>& thread, AIChatMessage message) {
  // Leaves the thread's update date alone; that is for the caller to set.
  thread.withLock([&](AIChatThread& value) { value.messages.push_back(std::move(message)); });
}

}  // namespace

// `error` must hold an exception, since rethrowing a null pointer is undefined behaviour. Handlers
// are tried from top to bottom, so the general `std::exception` has to stay below the specific
// types or it would take their cases.
std::string AIChatFeature::failureReason(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const KeychainHelper::KeychainError& e) {
    if (e.errorCase() == KeychainHelper::KeychainError::Case::noApiKey) return std::string(notSetUpText);
    return e.what();
  } catch (const AssistantServiceError& e) {
    return e.what();
  } catch (const OpenAIServiceError& e) {
    // 401 and 403 are read as a refused key. The negative codes are not HTTP statuses and get
    // sentences of their own; any other code is quoted, so 500 gives "The service answered 500."
    if (e.code() == 401 || e.code() == 403) return "The service refused the key.";
    if (e.code() == -1) return "The service could not be reached.";
    if (e.code() == -2) return "The service answered without a reply.";
    return "The service answered " + std::to_string(e.code()) + ".";
  } catch (const Platform::ChatCompletionsStatusError& e) {
    if (e.status() == 401 || e.status() == 403) return "The service refused the key.";
    return "The service answered " + std::to_string(e.status()) + ".";
  } catch (const Platform::ChatCompletionsDecodingError& e) {
    return "The service answered " + std::to_string(e.status()) + ".";
  } catch (const OpenAIToolTimeoutError&) {
    return "The service took too long to answer.";
  } catch (const Platform::HttpError& e) {
    switch (e.kind()) {
      case Platform::HttpError::Kind::timedOut: return "The service took too long to answer.";
      case Platform::HttpError::Kind::status:
        if (e.status() == 401 || e.status() == 403) return "The service refused the key.";
        return "The service answered " + std::to_string(e.status()) + ".";
      // Kinds other than a timeout or a status count as a failed connection.
      default: return "The service could not be reached.";
    }
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    // Reached for a thrown value that is not a `std::exception` and so has no text to show.
    return "The assistant failed.";
  }
}

std::string AIChatFeature::activityLabel(const Platform::Json& payload) {
  // The type is checked before the value is read, since reading a string from another JSON type
  // throws. {"label": "Searching"} gives "Searching"; with no label, {"toolName": "search"} gives
  // the thinking text followed by " (search)", and with neither it ends in " (tool)".
  if (const auto label = payload.find("label"); label != payload.end() && label->is_string()) {
    auto text = label->get<std::string>();
    if (!text.empty()) return text;
  }
  std::string tool = "tool";
  if (const auto name = payload.find("toolName"); name != payload.end() && name->is_string()) {
    tool = name->get<std::string>();
  }
  // Without a translation the key itself is shown.
  return LocalizedStringKey(std::string(thinking)).localizedText().value_or(std::string(thinking)) + " (" + tool + ")";
}

std::string AIChatFeature::reviewTitle(const AIChangeProposal& proposal) {
  switch (proposal.kind) {
    case AIChangeProposalKind::taskCreate:
    case AIChangeProposalKind::taskUpdate:
      // The after-record comes first, so an update that renames a task is listed under its new
      // title.
      if (proposal.afterTask) return proposal.afterTask->title;
      if (proposal.beforeTask) return proposal.beforeTask->title;
      return "Task";
    case AIChangeProposalKind::eventCreate:
    case AIChangeProposalKind::eventUpdate:
      if (proposal.afterEvent) return proposal.afterEvent->title;
      if (proposal.beforeEvent) return proposal.beforeEvent->title;
      return "Event";
    case AIChangeProposalKind::sectionCreate:
      return proposal.afterSection ? proposal.afterSection->title : "Section";
  }
  // Reached only if `kind` holds a value outside the cases above.
  return "Task";
}

std::vector<AIChatMessage> AIChatFeature::messagesOfToday(const std::vector<AIChatMessage>& messages,
                                                          Platform::Date now) {
  // "Today" follows the user's current calendar; `messagesOfDay` takes day and calendar as
  // arguments, so it can be run for a fixed day.
  return messagesOfDay(messages, now, Platform::Calendar::current());
}

std::vector<AIChatMessage> AIChatFeature::messagesOfDay(const std::vector<AIChatMessage>& messages, Platform::Date day,
                                                        const Platform::Calendar& calendar) {
  // The day's bounds once, not the calendar's wall day of every message: a streamed chunk filters
  // the whole thread again.
  const auto bounds = calendar.dateInterval(Platform::Calendar::Component::day, day);
  std::vector<AIChatMessage> shown;
  if (!bounds) return shown;
  const Platform::Date start = bounds->start, end = bounds->end();
  for (const auto& message : messages) {
    // The end is excluded: a message dated exactly midnight belongs to the day that begins then,
    // and to no other.
    if (start <= message.date && message.date < end) shown.push_back(message);
  }
  return shown;
}

AIChatFeature::Effect AIChatFeature::reduce(State& state, const Action& action) const {
  const auto save = [this] { threadSaver()->requestSave(); };
  // `std::visit` needs a handler for each alternative, so an action added without one does not
  // compile.
  return std::visit(
      Platform::overloaded{
          [&](const InputChanged& a) -> Effect {
            state.inputText = a.text;
            return {};
          },
          [&](const QuickPromptTapped& a) -> Effect {
            state.inputText = a.text;
            return {};
          },
          [&](const ClearInput&) -> Effect {
            state.inputText.clear();
            return {};
          },
          [&](const SetTyping& a) -> Effect {
            state.isTyping = a.isTyping;
            return {};
          },
          [&](const StreamingStarted&) -> Effect { return {}; },
          [&](const SetupChecked& a) -> Effect {
            state.needsSetup = !a.isSetUp;
            return {};
          },
          [&](const SendTapped&) -> Effect {
            // Copied into a string because `trimmed` returns a view into `inputText`, which is
            // cleared a few lines below.
            const auto trimmed = std::string(Review::trimmed(state.inputText));
            // Input of nothing but white space sends nothing and stays in the field.
            if (trimmed.empty()) return {};
            const auto now = date()();
            appendMessage(state.thread, AIChatMessage(uuid()(), trimmed, true, now, std::nullopt));
            state.isTyping = true;
            state.inputText.clear();
            touchThread(state.thread, now);
            save();
            // Chosen before the stream starts, since the chunks find their message by this id.
            // Question and answer share `now`, so the filter by day shows both or neither, even
            // when the answer comes in after midnight.
            const auto answerID = uuid()();
            appendMessage(state.thread, AIChatMessage(answerID, "", false, now, std::nullopt));
            state.activity = std::string(thinking);
            const auto thread = state.thread.value();
            // The cancel id lets `ReviewCleared` stop an answer that is still on its way.
            return Effect::run(answer, aiChatClient(), executor(), thread.id, trimmed, answerID, thread.clearedAt)
                .cancellable(CancelID::answer);
          },
          [&](const StreamingChunk& a) -> Effect {
            state.thread.withLock([&](AIChatThread& thread) {
              for (auto& message : thread.messages) {
                // If no message has the id, as after the thread was deleted in the middle of an
                // answer, the chunk is dropped.
                if (message.id != a.id) continue;
                message.text += a.chunk;
                break;
              }
            });
            return {};
          },
          [&](const StreamingFinished&) -> Effect {
            // Every tool call has ended once the answer is in: a lost "didFinish" leaves no banner.
            state.isTyping = false;
            state.activeToolCalls = 0;
            state.activity.reset();
            touchThread(state.thread, date()());
            save();
            // Started once the answer is in; a summary comes back as `UpdateThreadSummary`, which
            // saves again.
            return Effect::run(readSummary, executor(), state.thread);
          },
          [&](const ReceivedResponse& a) -> Effect {
            state.isTyping = false;
            const auto now = date()();
            appendMessage(state.thread, AIChatMessage(uuid()(), a.text, false, now, std::nullopt));
            touchThread(state.thread, now);
            save();
            return {};
          },
          [&](const UpdateThreadSummary& a) -> Effect {
            const auto now = date()();
            // Sets summary and date under one lock. `touchThread` is not used here, so the
            // messages keep their origins.
            state.thread.withLock([&](AIChatThread& thread) {
              thread.summary = a.summary;
              thread.updatedAt = now;
            });
            save();
            return {};
          },
          [&](const ToolActivityStart& a) -> Effect {
            // Counted and not just flagged, because calls can overlap: start, start, end, end
            // gives 1, 2, 1, 0, and the activity is not cleared at the first end.
            ++state.activeToolCalls;
            state.activity = a.label;
            return {};
          },
          [&](const ToolActivityEnd&) -> Effect {
            // `StreamingFinished` sets the count to 0, so an end that arrives late must not take
            // it lower.
            state.activeToolCalls = state.activeToolCalls > 0 ? state.activeToolCalls - 1 : 0;
            // While an answer is still being made the last label stays; `StreamingFinished`
            // removes it.
            if (state.activeToolCalls == 0 && !state.isTyping) state.activity.reset();
            return {};
          },
          [&](const DeleteThread&) -> Effect {
            const auto now = date()();
            Platform::UUID id;
            state.thread.withLock([&](AIChatThread& thread) {
              thread.messages.clear();
              thread.summary.reset();
              thread.updatedAt = now;
              // Kept, so no copy of the conversation from before it (another computer's) brings it back.
              thread.clearedAt = now;
              id = thread.id;
            });
            save();
            // The executor holds a session of its own for this chat, so emptying the thread alone
            // would leave the old conversation there.
            return Effect::run(resetSession, executor(), id);
          },
          [&](const OnAppear&) -> Effect {
            // A local copy, so the iterators below stay valid whatever happens to the shared
            // thread.
            const auto thread = state.thread.value();
            // An exchange whose answer is on its way joins the executor's transcript when the
            // answer is in: restored now, its question would go out twice, with an empty answer.
            auto restored = thread.messages.end();
            if (state.isTyping) {
              const auto question = std::find_if(thread.messages.rbegin(), thread.messages.rend(),
                                                 [](const AIChatMessage& message) { return message.isFromUser; });
              // `base()` points one past the element found, hence the `prev`. With question,
              // answer, question, empty answer, the search stops at index 2, `base()` is 3 and
              // `restored` is 2, so the first two messages are restored. If no question is found,
              // all of them are.
              if (question != thread.messages.rend()) restored = std::prev(question.base());
            }
            std::vector<Platform::ChatMessage> transcript;
            transcript.reserve(thread.messages.size());
            for (const auto& message : std::ranges::subrange(thread.messages.begin(), restored)) {
              transcript.push_back({message.isFromUser ? "user" : "assistant", message.text, std::nullopt,
                                    std::nullopt, std::nullopt});
            }
            // The key check runs beside the listening and does not wait for the session to be
            // restored.
            return Effect::merge(Effect::run(checkSetup),
                                 Effect::run(listen, executor(), state.thread, std::move(transcript), thread.summary,
                                             thread.clearedAt)
                                     .cancellable(CancelID::listening, true));
          },
          [&](const StopListening&) -> Effect { return Effect::cancel(CancelID::listening); },
          [&](const ReviewCleared&) -> Effect {
            // The account's data is gone: so is the answer being made for it.
            state.reviewedChanges = {};
            // A cancelled answer does not get as far as sending `StreamingFinished`, so what that
            // action would reset is reset here.
            state.isTyping = false;
            state.activeToolCalls = 0;
            state.activity.reset();
            return Effect::cancel(CancelID::answer);
          },
          [&](const AcceptProposal& a) -> Effect { return Review::accept(*this, state, a.proposal.id); },
          [&](const RejectProposal& a) -> Effect { return Review::reject(*this, state, a.proposal.id); },
          [&](const AcceptAllProposals&) -> Effect { return Review::acceptAll(*this, state); },
          [&](const ProposalsApplied& a) -> Effect { return Review::applied(*this, state, a); },
          [&](const RejectAllProposals&) -> Effect { return Review::rejectAll(*this, state); },
          [&](const AppendProposalMessage& a) -> Effect { return Review::appendProposalMessage(*this, state, a.id); },
      },
      action);
}

}  // namespace Vorna
