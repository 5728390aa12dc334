/*
 * Converts a context and its day slices to JSON and back. Encoding goes down from the context to
 * each slice, and from there to each task hit, event hit or message, whose own toJson writes the
 * item; decoding reads the same keys in the same nesting. The key strings are spelled out
 * separately for each direction, so a key renamed on one side must be renamed on the other, or the
 * value no longer comes back.
 */
#include "app/Sources/Intelligence/FollowUpContext.hpp"

#include "platform/Base/Json.hpp"

namespace Vorna {

namespace {

// An empty vector gives an empty array, not null, so a key written through here holds an array
// even when there are no items.
template <class T>
Platform::Json arrayOf(const std::vector<T>& items) {
  Platform::Json array = Platform::Json::array();
  for (const auto& item : items)
    array.push_back(item.toJson());
  return array;
}

std::optional<FollowUpContext::DaySlice> optionalSlice(const Platform::Json& json,
                                                       std::string_view key) {
  return Platform::optional<FollowUpContext::DaySlice>(json, key);
}

}  // namespace

Platform::Json FollowUpContext::DaySlice::toJson() const {
  Platform::Json json = Platform::Json::object();
  json["date"] = Platform::toJson(date);
  json["tasks"] = arrayOf(tasks);
  json["events"] = arrayOf(events);
  return json;
}

FollowUpContext::DaySlice FollowUpContext::DaySlice::decode(const Platform::Json& json) {
  return DaySlice{.date = Platform::require<Platform::Date>(json, "date"),
                  .tasks = Platform::require<std::vector<TaskUtils::TaskSearchHit>>(json, "tasks"),
                  .events = Platform::require<std::vector<EventSearchHit>>(json, "events")};
}

Platform::Json FollowUpContext::toJson() const {
  Platform::Json json = Platform::Json::object();
  // These tests ask whether a field is present, not whether it holds anything: a present but empty
  // string or message list still writes its key, which keeps empty apart from absent.
  if (yesterday)
    json["yesterday"] = yesterday->toJson();
  if (today)
    json["today"] = today->toJson();
  if (tomorrow)
    json["tomorrow"] = tomorrow->toJson();
  if (dayAfterTomorrow)
    json["dayAfterTomorrow"] = dayAfterTomorrow->toJson();
  if (recentChatSummary)
    json["recentChatSummary"] = *recentChatSummary;
  if (staticUserMemory)
    json["staticUserMemory"] = *staticUserMemory;
  if (recentMessages)
    json["recentMessages"] = arrayOf(*recentMessages);
  if (allMemories)
    json["allMemories"] = *allMemories;
  return json;
}

FollowUpContext FollowUpContext::decode(const Platform::Json& json) {
  return FollowUpContext{
      .yesterday = optionalSlice(json, "yesterday"),
      .today = optionalSlice(json, "today"),
      .tomorrow = optionalSlice(json, "tomorrow"),
      .dayAfterTomorrow = optionalSlice(json, "dayAfterTomorrow"),
      .recentChatSummary = Platform::optional<std::string>(json, "recentChatSummary"),
      .staticUserMemory = Platform::optional<std::string>(json, "staticUserMemory"),
      .recentMessages = Platform::optional<std::vector<AIChatMessage>>(json, "recentMessages"),
      .allMemories = Platform::optional<std::string>(json, "allMemories")};
}

}  // namespace Vorna
