/*
 * Builds the error for a failed HTTP reply from whatever its body offers. The message starts as
 * "HTTP <status>" and the reason as empty, and each is replaced only when the parsed body holds a
 * usable text, so a malformed body still gives an error with the right code.
 */
#include "platform/GoogleApi/ApiError.hpp"

#include "platform/Base/Json.hpp"
#include "platform/Base/Utf8Repair.hpp"
#include "platform/GoogleApi/JsonMembers.hpp"

namespace Platform::GoogleApi {
namespace {

std::string firstReason(const Json& error, std::string_view list) {
  const auto found = error.find(list);
  if (found == error.end() || !found->is_array())
    return {};
  // Entries of the wrong shape are passed over: [null, {"reason": "notFound"}] gives "notFound".
  for (const Json& entry : *found) {
    if (!entry.is_object())
      continue;
    if (const auto reason = entry.find("reason"); reason != entry.end() && reason->is_string()) {
      return reason->get<std::string>();
    }
  }
  return {};
}

}  // namespace

ApiError::ApiError(Kind kind, int code, std::string reason, std::string description)
    : std::runtime_error(std::move(description)),
      kind_(kind),
      code_(code),
      reason_(std::move(reason)) {}

ApiError ApiError::fromReply(int status, const std::string& body) {
  std::string message = "HTTP " + std::to_string(status);
  std::string reason;
  Json document;
  try {
    std::string repaired;
    document = parseJson(repairedUtf8(body, repaired));
  } catch (const JsonError&) {
    // A body that is not JSON, such as a proxy's HTML page with status 502, ends here as "HTTP
    // 502".
    return ApiError(Kind::status, status, reason, message);
  }
  const auto error = document.is_object() ? document.find("error") : document.end();
  if (document.is_object() && error != document.end() && error->is_object()) {
    if (const auto text = error->find("message");
        text != error->end() && text->is_string() && !text->empty()) {
      message = text->get<std::string>();
    }
    reason = firstReason(*error, "errors");
    // An empty text counts as no reason, so "details" is searched then too.
    if (reason.empty())
      reason = firstReason(*error, "details");
  }
  return ApiError(Kind::status, status, std::move(reason), std::move(message));
}

}  // namespace Platform::GoogleApi
