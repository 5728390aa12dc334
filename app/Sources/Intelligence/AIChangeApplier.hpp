#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Data/Calendar/CalendarManager/CalendarEventField.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Intelligence/AIChangeProposal.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {

// Writes accepted change proposals into the task and section stores and the calendars, and works
// the pending store. Stateless: services come from the dependency keys at each call.
//
// Each kind's checks run before anything is written and refuse with an AIChangeApplierError;
// the stores' and calendars' own errors pass through unchanged. A proposal without the records its
// kind needs writes nothing and succeeds. New items are rebuilt from their choosable fields, so a
// block cannot bring more than a creation tool could. A change already in place counts as applied.
struct AIChangeApplier {
  // The one accept: applies by kind; announces only a created section.
  [[nodiscard]] static Platform::Async<void> apply(AIChangeProposal proposal);

  // Each returns whether it wrote (false: nothing to write, or already in place).
  [[nodiscard]] static Platform::Async<bool> applyTaskCreate(AIChangeProposal proposal, DataManager data);
  [[nodiscard]] static Platform::Async<bool> applyTaskUpdate(AIChangeProposal proposal, DataManager data);
  // The id the calendar gave the new event; none when nothing was written.
  [[nodiscard]] static Platform::Async<std::optional<std::string>> applyEventCreate(AIChangeProposal proposal);
  [[nodiscard]] static Platform::Async<bool> applyEventUpdate(AIChangeProposal proposal);
  [[nodiscard]] static Platform::Async<bool> applySectionCreate(AIChangeProposal proposal, DataManager data);
  [[nodiscard]] static Platform::Async<bool> applyTaskCreateAndNotify(AIChangeProposal proposal, DataManager data);
  [[nodiscard]] static Platform::Async<bool> applyEventCreateAndNotify(AIChangeProposal proposal);

  // Creates the event in its provider and gives the provider's id for it.
  [[nodiscard]] static Platform::Async<std::string> createEvent(ZelCore::Event event);

  // summary, description, location (only to a present value), startDate, endDate: the fields that
  // differ, with the after-values, in that order.
  static std::vector<CalendarEventField> eventFieldChanges(const ZelCore::Event& before, const ZelCore::Event& after);

  // Posts "ai.items.created" {"type": type, "ids": ids} on the main actor.
  [[nodiscard]] static Platform::Async<void> notifyItemsCreated(std::string type, std::vector<std::string> ids);

  // -- the pending store ("pendingAIChangeProposals") and its claims ("applyingAIChangeProposals")

  struct PendingOutcome {
    enum class Kind { applied, failed, skipped };
    Platform::UUID id;
    Kind kind = Kind::skipped;
    std::string error;  // the failure's text
    bool operator==(const PendingOutcome&) const = default;
  };

  // What becomes of the claim of a proposal that applied: released at once, or held for the
  // caller, who releases it once the proposal's block says accepted (until then neither another
  // accept nor a reject can start on it).
  enum class AppliedClaim { released, held };

  // Claims the id (skipped when it is claimed already or not in the store), applies the proposal by
  // kind with the announcing variants, removes it from the store on success, and releases the
  // claim (on success only when `claim` says so). The apply's error passes on; the proposal then
  // stays in the store.
  [[nodiscard]] static Platform::Async<PendingOutcome::Kind> applyPending(Platform::UUID id,
                                                                          AppliedClaim claim = AppliedClaim::released);
  // Tries each id in turn (default: every id in store order, read once), going on after a
  // failure; never throws. One outcome per id, in order.
  [[nodiscard]] static Platform::Async<std::vector<PendingOutcome>> applyAllPending(
      std::optional<std::vector<Platform::UUID>> ids = std::nullopt, AppliedClaim claim = AppliedClaim::released);

  // False when the id is claimed already.
  static bool claim(const Platform::UUID& id);
  static void release(const Platform::UUID& id);
  // Whether the id was in the store.
  static bool removePending(const Platform::UUID& id);
  static void clearPending();
};

}  // namespace Vorna
