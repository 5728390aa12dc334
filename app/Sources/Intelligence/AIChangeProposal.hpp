#pragma once

#include <optional>
#include <string>

#include "app/Sources/Intelligence/AIChangeProposalKind.hpp"
#include "app/Sources/Intelligence/ProposalStatus.hpp"
#include "core/Sources/Models/Event.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/JsonFwd.hpp"
#include "platform/Base/UUID.hpp"
#include "platform/Feature/Fields.hpp"

namespace Vorna {

// One change to the user's data that the assistant suggests and that is written only once the user
// accepts it. Each kind fills its own records (taskCreate: afterTask; taskUpdate: beforeTask and
// afterTask; eventCreate: afterEvent; eventUpdate: beforeEvent and afterEvent; sectionCreate:
// afterSection); the record itself checks nothing, the applier does.
struct AIChangeProposal {
  // The JSON record of a proposal inside a fenced block of a chat message: no creation date.
  struct Wire {
    Platform::UUID id;
    AIChangeProposalKind kind = AIChangeProposalKind::taskCreate;
    ProposalStatus status = ProposalStatus::pending;
    std::optional<ZelCore::TaskDo> beforeTask;
    std::optional<ZelCore::TaskDo> afterTask;
    std::optional<ZelCore::Event> beforeEvent;
    std::optional<ZelCore::Event> afterEvent;
    std::optional<ZelCore::ProjectSection> afterSection;

    static Wire from(const AIChangeProposal& proposal);

    // "id", "kind", "status" and the present records, in field order.
    Platform::Json toJson() const;
    // Requires "id" (UUID text), "kind" and "status" (raw texts, letter case included); missing or
    // null records are absent; a record its own coding rejects fails the whole. Throws JsonError.
    static Wire decode(const Platform::Json& json);
    // The block's JSON text: pretty, sorted keys, "/" as "\/", and every "`" as "\u0060" so that
    // no title or note can close the block early. Nothing when a value cannot be written.
    std::optional<std::string> blockJson() const;

    // The proposal for review: the kind's records only, a stand-in where the record lacks one (so
    // a view has something to draw; never applied), status pending, created `now`.
    AIChangeProposal makeProposal(Platform::Date now) const;

    static ZelCore::TaskDo placeholderTask(Platform::Date now);
    static ZelCore::Event placeholderEvent(Platform::Date now);
    static ZelCore::ProjectSection placeholderSection();

    bool operator==(const Wire&) const = default;
  };

  Platform::UUID id;
  AIChangeProposalKind kind = AIChangeProposalKind::taskCreate;
  Platform::Date createdAt;
  std::optional<ZelCore::TaskDo> beforeTask;
  std::optional<ZelCore::TaskDo> afterTask;
  std::optional<ZelCore::Event> beforeEvent;
  std::optional<ZelCore::Event> afterEvent;
  std::optional<ZelCore::ProjectSection> afterSection;
  ProposalStatus status = ProposalStatus::pending;

  // All nine fields, in field order.
  bool operator==(const AIChangeProposal&) const = default;
  VORNA_FIELDS(AIChangeProposal, id, kind, createdAt, beforeTask, afterTask, beforeEvent, afterEvent, afterSection,
               status)

  // Whether the records its kind needs are all present.
  bool hasRecordsOfItsKind() const;

  // Keys named after the fields, empty records left out, "createdAt" as seconds since the
  // reference date. Decoding requires "id", "kind", "createdAt" and "status"; other keys are
  // ignored. Throws JsonError.
  Platform::Json toJson() const;
  static AIChangeProposal decode(const Platform::Json& json);
};

}  // namespace Vorna
