#include "app/Sources/Data/Models/AIChatThread.hpp"

#include <algorithm>
#include <set>

#include "platform/Base/Json.hpp"

namespace Vorna {

AIChatThread AIChatThread::empty() {
  // Never changed yet: dated before any conversation, so a copy from the cloud always outranks it.
  return AIChatThread(Platform::UUID(), {}, std::nullopt, Platform::Date::now(), neverUpdated);
}

AIChatThread AIChatThread::joining(const AIChatThread& other) const {
  AIChatThread joined = *this;
  std::set<Platform::UUID> known;
  for (const auto& message : messages) known.insert(message.id);
  for (const auto& message : other.messages) {
    if (!known.contains(message.id)) joined.messages.push_back(message);
  }
  std::stable_sort(joined.messages.begin(), joined.messages.end(),
                   [](const AIChatMessage& a, const AIChatMessage& b) { return a.date < b.date; });
  if (!joined.summary) joined.summary = other.summary;
  joined.createdAt = std::min(createdAt, other.createdAt);
  joined.updatedAt = std::max(updatedAt, other.updatedAt);
  return joined;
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
  return json;
}

void AIChatThread::encode(Platform::Json& out) const { out = toJson(); }

AIChatThread AIChatThread::decode(const Platform::Json& json) {
  const auto id = Platform::require<Platform::UUID>(json, "id");
  auto messages = Platform::require<std::vector<AIChatMessage>>(json, "messages");
  auto summary = Platform::optional<std::string>(json, "summary");
  const auto createdAt = Platform::optional<Platform::Date>(json, "createdAt").value_or(Platform::Date::now());
  const auto updatedAt = Platform::optional<Platform::Date>(json, "updatedAt").value_or(createdAt);
  return AIChatThread(id, std::move(messages), std::move(summary), createdAt, updatedAt);
}

}  // namespace Vorna
