#include "app/Sources/Data/Models/AIChatThread.hpp"

#include <algorithm>
#include <map>

#include "app/Sources/Data/Models/ProposalBlockMatcher.hpp"

#include "platform/Base/Json.hpp"

namespace Vorna {

AIChatThread AIChatThread::empty() {
  // Never changed yet: dated before any conversation, so a copy from the cloud always outranks it.
  return AIChatThread(Platform::UUID(), {}, std::nullopt, Platform::Date::now(), neverUpdated);
}

namespace {

// How far a message has come: a proposal decided (accepted above rejected: its change is written)
// over one waiting, then the longer text (an answer grows while it streams), then the text itself,
// so both sides of a join pick the same copy.
int decisionRank(const AIChatMessage& message) {
  if (message.isFromUser) return 0;
  int rank = 0;
  for (const auto& match : ProposalBlockMatcher::matches(message.text)) {
    try {
      const auto json = Platform::parseJson(match.json);
      const auto status = json.find("status");
      if (status == json.end() || !status->is_string()) continue;
      if (*status == "accepted") rank = std::max(rank, 2);
      if (*status == "rejected") rank = std::max(rank, 1);
    } catch (const std::exception&) {
      // not a block anyone can decide
    }
  }
  return rank;
}

bool isFurther(const AIChatMessage& candidate, const AIChatMessage& kept) {
  const int a = decisionRank(candidate), b = decisionRank(kept);
  if (a != b) return a > b;
  if (candidate.text.size() != kept.text.size()) return candidate.text.size() > kept.text.size();
  return candidate.text > kept.text;
}

}  // namespace

AIChatThread AIChatThread::joining(const AIChatThread& other) const {
  AIChatThread joined = *this;
  joined.clearedAt = std::max(clearedAt, other.clearedAt);
  std::map<Platform::UUID, std::size_t> known;
  for (std::size_t index = 0; index < joined.messages.size(); ++index) known.emplace(joined.messages[index].id, index);
  for (const auto& message : other.messages) {
    const auto found = known.find(message.id);
    if (found == known.end()) {
      known.emplace(message.id, joined.messages.size());
      joined.messages.push_back(message);
    } else if (isFurther(message, joined.messages[found->second])) {
      joined.messages[found->second] = message;
    }
  }
  if (joined.clearedAt) {
    std::erase_if(joined.messages, [&](const AIChatMessage& message) { return message.date <= *joined.clearedAt; });
  }
  std::stable_sort(joined.messages.begin(), joined.messages.end(),
                   [](const AIChatMessage& a, const AIChatMessage& b) { return a.date < b.date; });
  // A summary made before the latest delete (on a side that had not heard of it) is of the deleted
  // conversation; of the others, the later side's.
  const auto current = [&](const AIChatThread& side) { return side.summary && side.clearedAt == joined.clearedAt; };
  const bool mine = current(*this), theirs = current(other);
  if (mine && theirs) {
    joined.summary = other.updatedAt > updatedAt || (other.updatedAt == updatedAt && *other.summary > *summary)
                         ? other.summary
                         : summary;
  } else {
    joined.summary = mine ? summary : theirs ? other.summary : std::nullopt;
  }
  joined.createdAt = std::min(createdAt, other.createdAt);
  joined.updatedAt = std::max(updatedAt, other.updatedAt);
  return joined;
}

bool AIChatThread::lacksAnyOf(const AIChatThread& other) const {
  if (summary != other.summary || clearedAt != other.clearedAt) return true;
  std::map<Platform::UUID, const AIChatMessage*> held;
  for (const auto& message : messages) held.emplace(message.id, &message);
  return std::ranges::any_of(other.messages, [&held](const AIChatMessage& message) {
    const auto found = held.find(message.id);
    return found == held.end() || found->second->text != message.text;
  });
}

Platform::Json AIChatThread::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["id"] = Platform::toJson(id);
  Platform::Json list = Platform::Json::array();
  for (const AIChatMessage& message : messages) list.push_back(message.toJson());
  json["messages"] = std::move(list);
  if (summary) json["summary"] = *summary;
  json["createdAt"] = Platform::toJson(createdAt);
  json["updatedAt"] = Platform::toJson(updatedAt);
  if (clearedAt) json["clearedAt"] = Platform::toJson(*clearedAt);
  return json;
}

void AIChatThread::encode(Platform::Json& out) const { out = toJson(); }

AIChatThread AIChatThread::decode(const Platform::Json& json) {
  const auto id = Platform::require<Platform::UUID>(json, "id");
  auto messages = Platform::require<std::vector<AIChatMessage>>(json, "messages");
  auto summary = Platform::optional<std::string>(json, "summary");
  const auto createdAt = Platform::optional<Platform::Date>(json, "createdAt").value_or(Platform::Date::now());
  const auto updatedAt = Platform::optional<Platform::Date>(json, "updatedAt").value_or(createdAt);
  AIChatThread thread(id, std::move(messages), std::move(summary), createdAt, updatedAt);
  thread.clearedAt = Platform::optional<Platform::Date>(json, "clearedAt");
  return thread;
}

}  // namespace Vorna
