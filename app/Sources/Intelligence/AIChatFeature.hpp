#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/Sources/Data/Models/AIChatMessage.hpp"
#include "app/Sources/Data/Models/AIChatThread.hpp"
#include "app/Sources/Data/Models/AssistantKeys.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Intelligence/AIChangeProposal.hpp"
#include "app/Sources/Intelligence/AIChangeProposalKeys.hpp"
#include "app/Sources/Intelligence/AIChatApplierKey.hpp"
#include "app/Sources/Intelligence/AIChatClient.hpp"
#include "app/Sources/Intelligence/AIChatThreadSaver.hpp"
#include "app/Sources/Intelligence/OpenAI/OpenAIToolExecutor/OpenAIToolExecutorKey.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/Cases.hpp"
#include "platform/Feature/Effect.hpp"
#include "platform/Feature/Fields.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/Shared.hpp"

namespace Platform {
class Calendar;
}  // namespace Platform

namespace Vorna {

// The assistant's chat: the conversation of the day, the answer streaming into it, the tool
// activity while it is prepared, and the review of the changes the assistant proposes.
//
// A change proposal travels in the thread as a fenced block holding its record and status; the
// static helpers write, find and rewrite the blocks. All but touchThread are pure.
struct AIChatFeature {
  // One decision the user made on a proposal, as the reviewed list shows it.
  struct ReviewedChange {
    enum class Decision { accepted, rejected };
    Platform::UUID id;
    Platform::UUID proposalId;
    AIChangeProposalKind kind = AIChangeProposalKind::taskCreate;
    Decision decision = Decision::accepted;
    std::string title;
    Platform::Date date;
    bool operator==(const ReviewedChange&) const = default;
  };

  // One readable block of a message text.
  struct ProposalBlock {
    std::size_t begin = 0;  // the opening fence, in bytes
    std::size_t end = 0;    // just past the closing fence
    AIChangeProposal::Wire record;
  };

  // "```proposal", a line feed, the record's JSON, a line feed, "```". Nothing when the record
  // cannot be written.
  static std::optional<std::string> proposalBlockText(const AIChangeProposal& proposal);

  // The messages followed by the proposal's block message: the proposal's own id, from the
  // assistant, dated `now`, no origin. Nothing when the record cannot be written.
  static std::optional<std::vector<AIChatMessage>> appendProposalBlock(const std::vector<AIChatMessage>& messages,
                                                                       const AIChangeProposal& proposal,
                                                                       Platform::Date now = Platform::Date::now());

  // Rewrites the status of every block of `proposalID` in the assistant message whose id is that
  // id, each in its place; the rest of the text is kept byte for byte. The message keeps its id and
  // date and loses its origin. Nothing when no block was rewritten.
  static std::optional<std::vector<AIChatMessage>> updateProposalStatus(const std::vector<AIChatMessage>& messages,
                                                                        const Platform::UUID& proposalID,
                                                                        ProposalStatus status);

  // The proposal of the first block, in any assistant message, whose record has the id, made for
  // review (pending, created `now`, stand-ins for missing records).
  static std::optional<AIChangeProposal> findProposal(const std::vector<AIChatMessage>& messages,
                                                      const Platform::UUID& proposalID,
                                                      Platform::Date now = Platform::Date::now());

  // The readable blocks of a text, in order; unreadable ones are skipped.
  static std::vector<ProposalBlock> parseProposalBlocks(std::string_view text);

  // Whether a block in this message is the one its tool wrote: an assistant message whose id is
  // the record's id, with every record the kind needs. The model's own text never is (answers get
  // fresh ids), so only such a block may be decided.
  static bool isLiveBlock(const AIChatMessage& message, const AIChangeProposal::Wire& block);

  // The live block of `proposalID` as a proposal with the block's status and records, created at
  // its message's date. Accept and reject act on this, never on the text that was clicked.
  static std::optional<AIChangeProposal> liveProposal(const std::vector<AIChatMessage>& messages,
                                                      const Platform::UUID& proposalID);

  // Under the thread's lock: every message rebuilt without its origin, and `updatedAt` now.
  static void touchThread(Platform::Shared<AIChatThread>& thread, Platform::Date now = Platform::Date::now());

  // -- the reducer

  struct State {
    std::string inputText;
    bool isTyping = false;
    Platform::Shared<Platform::IdentifiedArray<ZelCore::TaskDo>> allTasks{SharedKeys::allTasks};
    Platform::Shared<Platform::IdentifiedArray<ZelCore::Project>> allProjects{SharedKeys::allProjects};
    Platform::Shared<Platform::IdentifiedArray<ZelCore::Event>> allEvents{SharedKeys::allEvents};
    Platform::Shared<Platform::IdentifiedArray<ZelCore::UserCalendar>> allCalendars{SharedKeys::allCalendars};
    Platform::Shared<AIChatThread> thread{SharedKeys::aiChatThread};
    Platform::Shared<Platform::IdentifiedArray<AIChangeProposal>> pendingProposals{
        AIChangeProposalKeys::pendingAIChangeProposals};
    Platform::IdentifiedArray<ReviewedChange> reviewedChanges;
    std::optional<std::string> activity;
    std::int64_t activeToolCalls = 0;
    // No service key is stored: the chat says where to add one.
    bool needsSetup = false;

    bool operator==(const State&) const = default;
    VORNA_FIELDS(State, inputText, isTyping, allTasks, allProjects, allEvents, allCalendars, thread, pendingProposals,
                 reviewedChanges, activity, activeToolCalls, needsSetup)
  };

  struct InputChanged {
    std::string text;
    bool operator==(const InputChanged&) const = default;
  };
  struct QuickPromptTapped {
    std::string text;
    bool operator==(const QuickPromptTapped&) const = default;
  };
  struct ReceivedResponse {
    std::string text;
    bool operator==(const ReceivedResponse&) const = default;
  };
  struct StreamingStarted {
    Platform::UUID id;
    bool operator==(const StreamingStarted&) const = default;
  };
  struct StreamingChunk {
    Platform::UUID id;
    std::string chunk;
    bool operator==(const StreamingChunk&) const = default;
  };
  struct StreamingFinished {
    Platform::UUID id;
    bool operator==(const StreamingFinished&) const = default;
  };
  struct SetTyping {
    bool isTyping;
    bool operator==(const SetTyping&) const = default;
  };
  struct ToolActivityStart {
    std::string label;
    bool operator==(const ToolActivityStart&) const = default;
  };
  struct ToolActivityEnd {
    std::string text;
    bool operator==(const ToolActivityEnd&) const = default;
  };
  struct UpdateThreadSummary {
    std::optional<std::string> summary;
    bool operator==(const UpdateThreadSummary&) const = default;
  };
  struct AcceptProposal {
    AIChangeProposal proposal;
    bool operator==(const AcceptProposal&) const = default;
  };
  struct RejectProposal {
    AIChangeProposal proposal;
    bool operator==(const RejectProposal&) const = default;
  };
  struct AppendProposalMessage {
    Platform::UUID id;
    bool operator==(const AppendProposalMessage&) const = default;
  };
  using OnAppear = Platform::Tag<"onAppear">;
  using SendTapped = Platform::Tag<"sendTapped">;
  using ClearInput = Platform::Tag<"clearInput">;
  using DeleteThread = Platform::Tag<"deleteThread">;
  using AcceptAllProposals = Platform::Tag<"acceptAllProposals">;
  using RejectAllProposals = Platform::Tag<"rejectAllProposals">;
  // Internal: whether a service key is stored, read off the GUI thread.
  struct SetupChecked {
    bool isSetUp;
    bool operator==(const SetupChecked&) const = default;
  };
  // Internal: what the run of an accept-all did, one outcome per id, with the proposals it was
  // given (the applied ones leave the pending store).
  struct ProposalsApplied {
    std::vector<AIChangeApplier::PendingOutcome> outcomes;
    std::vector<AIChangeProposal> proposals;
    bool operator==(const ProposalsApplied&) const = default;
  };

  // Internal: the account's data was wiped; the reviewed list goes with it.
  using ReviewCleared = Platform::Tag<"reviewCleared">;
  // The signal the wipe posts for it.
  static constexpr std::string_view reviewClearedNotification = "ai.review.cleared";

  // Sent by the owner of the store when it lets the store go: effects outlive their store, so the
  // listeners would otherwise wait for signals for the rest of the process.
  using StopListening = Platform::Tag<"stopListening">;

  using Action = std::variant<InputChanged, QuickPromptTapped, ReceivedResponse, StreamingStarted, StreamingChunk,
                              StreamingFinished, SetTyping, ToolActivityStart, ToolActivityEnd, UpdateThreadSummary,
                              AcceptProposal, RejectProposal, AppendProposalMessage, OnAppear, SendTapped, ClearInput,
                              DeleteThread, AcceptAllProposals, RejectAllProposals, SetupChecked, ProposalsApplied,
                              StopListening, ReviewCleared>;
  using Effect = Platform::Effect<Action>;
  enum class CancelID { listening, answer };

  static constexpr std::string_view thinking = "Thinking\u2026";
  static constexpr std::string_view failureText = "Sorry, something went wrong.";
  static constexpr std::string_view notSetUpText =
      "The assistant isn\u2019t set up yet. Add its service key in Settings \u2192 Connections \u2192 Assistant.";

  Platform::Dependency<AIChatClientKey> aiChatClient;
  Platform::Dependency<AIChatThreadSaverKey> threadSaver;
  Platform::Dependency<OpenAIToolExecutorKey> executor;
  Platform::Dependency<AIChatApplierKey> applier;
  Platform::Dependency<Platform::UUIDKey> uuid;
  Platform::Dependency<Platform::DateKey> date;
  Platform::Logger logger{"AIChat"};

  Effect reduce(State& state, const Action& action) const;

  // The line under "Sorry, something went wrong." that says why.
  static std::string failureReason(const std::exception_ptr& error);
  // The banner's text for a tool that starts: its label, else "Thinking… (<tool>)".
  static std::string activityLabel(const Platform::Json& payload);
  // The title a reviewed change records for a proposal.
  static std::string reviewTitle(const AIChangeProposal& proposal);
  // The messages of the thread that fall on today in the current time zone.
  static std::vector<AIChatMessage> messagesOfToday(const std::vector<AIChatMessage>& messages, Platform::Date now);
  // Those that fall on the calendar's day holding `day`.
  static std::vector<AIChatMessage> messagesOfDay(const std::vector<AIChatMessage>& messages, Platform::Date day,
                                                  const Platform::Calendar& calendar);

 private:
  struct Review;
};

}  // namespace Vorna
