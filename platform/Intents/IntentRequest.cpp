/*
 * Converts an intent request to one line of JSON and back, with a single table giving the verb
 * names for both directions. The verb decides which other keys are written and which are accepted.
 * Reading stops at the first problem found and returns its reason, so a caller never gets a partly
 * filled request.
 */
#include "platform/Intents/IntentRequest.hpp"

#include <array>
#include <utility>

#include "platform/Base/Json.hpp"

namespace Platform {
namespace {

// Both lookups scan this table, so a new verb needs a row here and a larger array size; without
// the row its name comes out empty and parse refuses it.
constexpr std::array<std::pair<IntentRequest::Verb, std::string_view>, 5> verbNames{{
    {IntentRequest::Verb::addTask, "add-task"},
    {IntentRequest::Verb::projects, "projects"},
    {IntentRequest::Verb::sections, "sections"},
    {IntentRequest::Verb::taskLists, "task-lists"},
    {IntentRequest::Verb::tasks, "tasks"},
}};

std::unexpected<std::string> refuseRequest(std::string why) { return std::unexpected(std::move(why)); }

}  // namespace

std::string_view IntentRequest::verbName(Verb verb) {
  for (const auto& [candidate, name] : verbNames) {
    if (candidate == verb) return name;
  }
  return {};
}

std::optional<IntentRequest::Verb> IntentRequest::verbNamed(std::string_view name) {
  for (const auto& [candidate, text] : verbNames) {
    if (text == name) return candidate;
  }
  return std::nullopt;
}

std::string IntentRequest::line() const {
  Json json = Json::object();
  json["verb"] = std::string(verbName(verb));
  if (verb == Verb::addTask) {
    // Written even when empty, because parse insists on the key being there, not on it having
    // text.
    json["title"] = title;
    if (notes) json["notes"] = *notes;
    if (project) json["project"] = *project;
  } else {
    // An empty list is left out, so it reads back the same as a request that never had ids.
    if (!ids.empty()) json["ids"] = ids;
    if (search) json["search"] = *search;
  }
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::expected<IntentRequest, std::string> IntentRequest::parse(std::string_view text) {
  if (text.size() > maximumBytes) return refuseRequest("the request is longer than 64 KiB");
  Json json;
  try {
    json = parseJson(text);  // strict: invalid UTF-8 and trailing text are refused as well
  } catch (const JsonError&) {
    return refuseRequest("the request is not JSON");
  }
  if (!json.is_object()) return refuseRequest("the request is not a JSON object");

  IntentRequest request;
  const auto verb = json.find("verb");
  if (verb == json.end() || !verb->is_string()) return refuseRequest("the request names no verb");
  const auto named = verbNamed(verb->get_ref<const std::string&>());
  if (!named) return refuseRequest("unknown verb");
  request.verb = *named;
  // The verb is settled before the other keys are looked at, since it decides which are allowed;
  // its position in the object therefore doesn't matter.
  const bool adding = request.verb == Verb::addTask;

  bool hasTitle = false;
  for (const auto& [key, value] : json.items()) {
    if (key == "verb") continue;
    if (adding && (key == "title" || key == "notes" || key == "project")) {
      if (!value.is_string()) return refuseRequest("\"" + key + "\" is not a string");
      auto& field = value.get_ref<const std::string&>();
      if (key == "title") {
        request.title = field;
        hasTitle = true;
      } else if (key == "notes") {
        request.notes = field;
      } else {
        request.project = field;
      }
    } else if (!adding && key == "ids") {
      if (!value.is_array()) return refuseRequest("\"ids\" is not a list");
      for (const auto& id : value) {
        if (!id.is_string()) return refuseRequest("an id is not a string");
        request.ids.push_back(id.get<std::string>());
      }
    } else if (!adding && key == "search" && request.verb != Verb::tasks) {
      if (!value.is_string()) return refuseRequest("\"search\" is not a string");
      request.search = value.get<std::string>();
    } else {
      return refuseRequest("\"" + key + "\" is not an option of " + std::string(verbName(request.verb)));
    }
  }
  if (adding && !hasTitle) return refuseRequest("add-task needs a title");
  // Tests for the key and not for collected ids, so {"verb":"projects","ids":[],"search":"x"} is
  // refused too, although its list is empty.
  if (json.contains("ids") && request.search) return refuseRequest("a query takes ids or a search, not both");
  return request;
}

}  // namespace Platform
