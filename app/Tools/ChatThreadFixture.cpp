/*
 * Builds a two-message conversation about two open tasks, with a pending change to the first, and
 * stores it as the assistant's thread. The building is kept apart from the storing, so a thread
 * can be made without touching shared state. When the tasks do not suffice, nothing is stored.
 */
#include "app/Tools/ChatThreadFixture.hpp"

#include <fmt/format.h>

#include "app/Sources/Data/Models/AssistantKeys.hpp"
#include "app/Sources/Intelligence/AIChatFeature.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedWrites.hpp"

namespace Vorna::Tools {

std::optional<ChatThreadFixture::Made> ChatThreadFixture::make(const std::vector<ZelCore::TaskDo>& tasks, Platform::Date now) {
  // Points into the caller's vector, which outlives this call; what goes into the result is
  // copied.
  std::vector<const ZelCore::TaskDo*> open;
  for (const auto& task : tasks) {
    // An untitled task is passed over because the answer quotes both titles.
    if (!task.completionDate && !task.deletionDate && !task.title.empty()) open.push_back(&task);
    if (open.size() == 2) break;
  }
  if (open.size() < 2) return std::nullopt;
  const auto& first = *open[0];
  const auto& second = *open[1];

  std::vector<AIChatMessage> messages{
      AIChatMessage(Platform::UUID(), "What should I focus on today?", true, now, std::nullopt),
      AIChatMessage(Platform::UUID(),
                    fmt::format("Start with \u201c{}\u201d while your morning is free, then \u201c{}\u201d after lunch. "
                                "I can give the first one a time of its own if you like.\n"
                                "TaskIDs: {}, {}\n\nActions:\n- Plan my day => Plan my day around my calendar and tasks.\n"
                                "- Overdue => Show overdue tasks and suggest when to do them.",
                                first.title, second.title, first.id, second.id),
                    false, now, std::nullopt)};

  AIChangeProposal proposal;
  proposal.id = Platform::UUID();
  proposal.kind = AIChangeProposalKind::taskUpdate;
  proposal.createdAt = now;
  proposal.beforeTask = first;
  // A full copy of the task, so before and after differ in title and times alone and keep the same
  // id.
  auto after = first;
  after.title = first.title + " (first thing)";
  // Starts 3600 s and ends 5400 s after now: at 09:00 this proposes 10:00 to 10:30.
  after.startDate = now.addingTimeInterval(3600);
  after.startDateIncludesTime = true;
  after.endDate = now.addingTimeInterval(5400);
  after.endDateIncludesTime = true;
  proposal.afterTask = std::move(after);
  proposal.status = ProposalStatus::pending;
  // Gives back a new message list holding the proposal, or nothing, in which case no thread is
  // made either.
  auto withBlock = AIChatFeature::appendProposalBlock(messages, proposal, now);
  if (!withBlock) return std::nullopt;
  return Made{AIChatThread(Platform::UUID(), std::move(*withBlock), std::nullopt, now, now), std::move(proposal)};
}

bool ChatThreadFixture::write(const std::vector<ZelCore::TaskDo>& tasks, Platform::Date now) {
  auto made = make(tasks, now);
  if (!made) return false;
  Platform::Shared(SharedKeys::aiChatThread).set(std::move(made->thread));
  Platform::SharedWrites::flush();  // the tool ends right after; the thread's file waits otherwise
  return true;
}

}  // namespace Vorna::Tools
