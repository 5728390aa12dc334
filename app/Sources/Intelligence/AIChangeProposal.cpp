#include "app/Sources/Intelligence/AIChangeProposal.hpp"

#include <utility>

#include "app/Sources/Intelligence/AIChangeProposalTemplates.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Base/JsonWriter.hpp"

namespace Vorna {
namespace {

using Platform::Json;
using Platform::JsonError;

// An absent "kind" fails in require; a text that names no kind fails here, with the text quoted in
// the error. "TaskCreate" is refused, since the lookup compares letter case too.
AIChangeProposalKind requireKind(const Json& json) {
  const auto text = Platform::require<std::string>(json, "kind");
  const auto kind = aiChangeProposalKindFromRawValue(text);
  if (!kind) throw JsonError(JsonError::Kind::wrongType, "kind", "not a proposal kind: " + text);
  return *kind;
}

// Works like requireKind: an unknown status stops the decoding rather than falling back to
// pending.
ProposalStatus requireStatus(const Json& json) {
  const auto text = Platform::require<std::string>(json, "status");
  const auto status = proposalStatusFromRawValue(text);
  if (!status) throw JsonError(JsonError::Kind::wrongType, "status", "not a proposal status: " + text);
  return *status;
}

// An absent key and an explicit null both give nullopt, but a record that is present and malformed
// throws instead of counting as absent. Both callers run requireObject first, so the lookup works
// on an object.
template <class Record>
std::optional<Record> optionalRecord(const Json& json, std::string_view key) {
  const auto it = json.find(key);
  if (it == json.end() || it->is_null()) return std::nullopt;
  try {
    return Record::decode(*it);
  } catch (const JsonError& error) {
    // Several keys hold the same record type, so the key is added to the error to tell a bad
    // beforeTask from a bad afterTask.
    throw error.nestedIn(std::string(key));
  }
}

// Writes no key for an absent record rather than a null. The keys must match those passed to
// optionalRecord in both decode methods; a renamed key would read back as an absent record without
// any error.
void putRecords(Json& json, const std::optional<ZelCore::TaskDo>& beforeTask,
                const std::optional<ZelCore::TaskDo>& afterTask, const std::optional<ZelCore::Event>& beforeEvent,
                const std::optional<ZelCore::Event>& afterEvent,
                const std::optional<ZelCore::ProjectSection>& afterSection) {
  if (beforeTask) json["beforeTask"] = beforeTask->toJson();
  if (afterTask) json["afterTask"] = afterTask->toJson();
  if (beforeEvent) json["beforeEvent"] = beforeEvent->toJson();
  if (afterEvent) json["afterEvent"] = afterEvent->toJson();
  if (afterSection) json["afterSection"] = afterSection->toJson();
}

}  // namespace

bool AIChangeProposal::hasRecordsOfItsKind() const {
  switch (kind) {
    case AIChangeProposalKind::taskCreate: return afterTask.has_value();
    case AIChangeProposalKind::taskUpdate: return beforeTask.has_value() && afterTask.has_value();
    case AIChangeProposalKind::eventCreate: return afterEvent.has_value();
    case AIChangeProposalKind::eventUpdate: return beforeEvent.has_value() && afterEvent.has_value();
    case AIChangeProposalKind::sectionCreate: return afterSection.has_value();
  }
  return false;
}

Json AIChangeProposal::toJson() const {
  Json json = Json::object();
  json["id"] = id.uuidString();
  json["kind"] = std::string(rawValue(kind));
  json["createdAt"] = Platform::toJson(createdAt);
  putRecords(json, beforeTask, afterTask, beforeEvent, afterEvent, afterSection);
  json["status"] = std::string(rawValue(status));
  return json;
}

// Does not compare the records with the kind: a taskUpdate without beforeTask decodes without
// error, and only hasRecordsOfItsKind shows the gap. The first field that fails throws, so no
// half-filled proposal is returned.
AIChangeProposal AIChangeProposal::decode(const Json& json) {
  Platform::requireObject(json);
  AIChangeProposal proposal;
  proposal.id = Platform::require<Platform::UUID>(json, "id");
  proposal.kind = requireKind(json);
  proposal.createdAt = Platform::require<Platform::Date>(json, "createdAt");
  proposal.beforeTask = optionalRecord<ZelCore::TaskDo>(json, "beforeTask");
  proposal.afterTask = optionalRecord<ZelCore::TaskDo>(json, "afterTask");
  proposal.beforeEvent = optionalRecord<ZelCore::Event>(json, "beforeEvent");
  proposal.afterEvent = optionalRecord<ZelCore::Event>(json, "afterEvent");
  proposal.afterSection = optionalRecord<ZelCore::ProjectSection>(json, "afterSection");
  proposal.status = requireStatus(json);
  return proposal;
}

// The values are matched by position to Wire's fields, where status comes third, unlike in the
// proposal. beforeTask and afterTask share a type, as do the two events, so swapping such a pair
// in Wire's declaration would still compile and would exchange before and after.
AIChangeProposal::Wire AIChangeProposal::Wire::from(const AIChangeProposal& proposal) {
  return Wire{proposal.id,          proposal.kind,       proposal.status,     proposal.beforeTask,
              proposal.afterTask,   proposal.beforeEvent, proposal.afterEvent, proposal.afterSection};
}

Json AIChangeProposal::Wire::toJson() const {
  Json json = Json::object();
  json["id"] = id.uuidString();
  json["kind"] = std::string(rawValue(kind));
  json["status"] = std::string(rawValue(status));
  putRecords(json, beforeTask, afterTask, beforeEvent, afterEvent, afterSection);
  return json;
}

AIChangeProposal::Wire AIChangeProposal::Wire::decode(const Json& json) {
  Platform::requireObject(json);
  Wire wire;
  wire.id = Platform::require<Platform::UUID>(json, "id");
  wire.kind = requireKind(json);
  wire.status = requireStatus(json);
  wire.beforeTask = optionalRecord<ZelCore::TaskDo>(json, "beforeTask");
  wire.afterTask = optionalRecord<ZelCore::TaskDo>(json, "afterTask");
  wire.beforeEvent = optionalRecord<ZelCore::Event>(json, "beforeEvent");
  wire.afterEvent = optionalRecord<ZelCore::Event>(json, "afterEvent");
  wire.afterSection = optionalRecord<ZelCore::ProjectSection>(json, "afterSection");
  return wire;
}

// Keys come out sorted whatever order toJson adds them in. Only a JsonError becomes nullopt; other
// exceptions pass through.
std::optional<std::string> AIChangeProposal::Wire::blockJson() const {
  try {
    auto options = Platform::JsonWriteOptions::prettySorted();
    options.escapeBackticks = true;
    return Platform::writeJson(toJson(), options);
  } catch (const JsonError&) {
    return std::nullopt;
  }
}

// Copies only the records that belong to the kind, so an eventCreate block that also carries a
// task loses the task. The block's own status is dropped as well: one that says accepted still
// yields a pending proposal.
AIChangeProposal AIChangeProposal::Wire::makeProposal(Platform::Date now) const {
  AIChangeProposal proposal;
  proposal.id = id;
  proposal.kind = kind;
  proposal.createdAt = now;
  proposal.status = ProposalStatus::pending;
  switch (kind) {
    case AIChangeProposalKind::taskCreate:
      proposal.afterTask = afterTask ? *afterTask : placeholderTask(now);
      break;
    case AIChangeProposalKind::taskUpdate:
      proposal.beforeTask = beforeTask ? *beforeTask : afterTask ? *afterTask : placeholderTask(now);
      proposal.afterTask = afterTask ? *afterTask : beforeTask ? *beforeTask : placeholderTask(now);
      break;
    case AIChangeProposalKind::eventCreate:
      proposal.afterEvent = afterEvent ? *afterEvent : placeholderEvent(now);
      break;
    case AIChangeProposalKind::eventUpdate:
      proposal.beforeEvent = beforeEvent ? *beforeEvent : afterEvent ? *afterEvent : placeholderEvent(now);
      proposal.afterEvent = afterEvent ? *afterEvent : beforeEvent ? *beforeEvent : placeholderEvent(now);
      break;
    case AIChangeProposalKind::sectionCreate:
      proposal.afterSection = afterSection ? *afterSection : placeholderSection();
      break;
  }
  return proposal;
}

// Sets only the creation date; the other fields keep the defaults of TaskDo::Fields.
ZelCore::TaskDo AIChangeProposal::Wire::placeholderTask(Platform::Date now) {
  ZelCore::TaskDo::Fields fields;
  fields.creationDate = now;
  return ZelCore::TaskDo(std::move(fields));
}

ZelCore::Event AIChangeProposal::Wire::placeholderEvent(Platform::Date now) {
  return makeProposedEvent({.id = Platform::UUID().uuidString(),
                            .eventID = Platform::UUID().uuidString(),
                            .source = ZelCore::CalendarSource::appleCalendar(),
                            .startDate = now,
                            .endDate = now});
}

// The arguments follow the same order as in makeProposedSection: color, flag, id, index, flag,
// projectID, title. Both flags have the values used there.
ZelCore::ProjectSection AIChangeProposal::Wire::placeholderSection() {
  return ZelCore::ProjectSection("", true, "", 0, false, "", "");
}

}  // namespace Vorna
