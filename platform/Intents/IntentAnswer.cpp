/*
 * Writes an intent's answer as one prefixed line of compact JSON and reads such a line back. Both
 * directions share the two prefixes and the size limit, so a change to the format has to be made
 * in both. Writing falls back to a failure line when an entity or the total length is unusable,
 * while reading returns a reason instead of throwing on malformed JSON.
 */
#include "platform/Intents/IntentAnswer.hpp"

#include <utility>

#include "platform/Base/Json.hpp"

namespace Platform {
namespace {

constexpr std::string_view okPrefix = "ok ";
constexpr std::string_view errorPrefix = "error ";

// Indent -1 keeps the JSON on one line, and the replace handler turns invalid UTF-8 into U+FFFD
// where dump would otherwise throw.
std::string compact(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::unexpected<std::string> refuseAnswer(std::string why) { return std::unexpected(std::move(why)); }

}  // namespace

IntentAnswer IntentAnswer::failed(std::string code, std::string description) {
  IntentAnswer answer;
  answer.failure = Failure{std::move(code), std::move(description)};
  return answer;
}

std::string IntentAnswer::line() const {
  if (failure) {
    Json json = Json::object();
    json["code"] = failure->code;
    json["description"] = failure->description;
    return std::string(errorPrefix) + compact(json);
  }
  Json json = Json::object();
  if (dialog) json["dialog"] = *dialog;
  if (!entities.empty()) {
    Json list = Json::array();
    for (const auto& entity : entities) {
      try {
        list.push_back(parseJson(entity));
      } catch (const JsonError&) {
        // One unparsable entity discards the whole answer. The nested call ends at once, since a
        // failure takes the first branch and never reaches the entities.
        return failed("reply", "An entity could not be written.").line();
      }
    }
    json["entities"] = std::move(list);
  }
  auto text = std::string(okPrefix) + compact(json);
  // The size includes the three bytes of "ok ", matching parse, which measures the text before
  // cutting the prefix; exactly 4 MiB still passes.
  if (text.size() > maximumBytes) return failed("reply", "The answer is longer than 4 MiB.").line();
  return text;
}

std::expected<IntentAnswer, std::string> IntentAnswer::parse(std::string_view text) {
  if (text.size() > maximumBytes) return refuseAnswer("the answer is longer than 4 MiB");
  const bool ok = text.starts_with(okPrefix);
  if (!ok && !text.starts_with(errorPrefix)) return refuseAnswer("the answer is neither ok nor error");
  Json json;
  try {
    json = parseJson(text.substr(ok ? okPrefix.size() : errorPrefix.size()));
  } catch (const JsonError&) {
    return refuseAnswer("the answer is not JSON");
  }
  if (!json.is_object()) return refuseAnswer("the answer is not a JSON object");

  IntentAnswer answer;
  if (!ok) {
    const auto code = json.find("code");
    const auto description = json.find("description");
    if (code == json.end() || !code->is_string() || description == json.end() || !description->is_string()) {
      return refuseAnswer("the error answer has no code and description");
    }
    return failed(code->get<std::string>(), description->get<std::string>());
  }
  // Both keys are optional, so "ok {}" gives an empty answer, but an unknown key or a wrongly
  // typed value refuses the line.
  for (const auto& [key, value] : json.items()) {
    if (key == "dialog" && value.is_string()) {
      answer.dialog = value.get<std::string>();
    } else if (key == "entities" && value.is_array()) {
      for (const auto& entity : value) {
        if (!entity.is_object()) return refuseAnswer("an entity is not a JSON object");
        answer.entities.push_back(compact(entity));
      }
    } else {
      return refuseAnswer("unexpected \"" + key + "\" in the answer");
    }
  }
  return answer;
}

}  // namespace Platform
