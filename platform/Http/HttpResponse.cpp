/*
 * Checks a received reply and reads it as JSON, turning a refused status, a wrong media type or a
 * parse failure into an HttpError. The URL goes through redaction before it enters a message. The
 * checks run in that order, and the body is parsed only after the first two pass.
 */
#include "platform/Http/HttpResponse.hpp"

#include <fmt/format.h>

#include "platform/Base/Json.hpp"
#include "platform/Base/Utf8Repair.hpp"
#include "platform/Http/HttpURL.hpp"

namespace Platform {

const HttpResponse& HttpResponse::requireSuccess() const {
  if (!isSuccess()) {
    throw HttpError(HttpError::Kind::status, fmt::format("{}: status {}", HttpURL::redacted(url), status), status,
                    body);
  }
  return *this;
}

// Cuts the parameters first, then trims, so the space before a semicolon goes too:
// "Application/JSON ; charset=utf-8" gives "application/json". A missing header gives an empty
// string.
std::string HttpResponse::mediaType() const {
  std::string type = headers.value("Content-Type").value_or("");
  if (const auto semicolon = type.find(';'); semicolon != std::string::npos) type.resize(semicolon);
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.erase(type.begin());
  for (char& c : type) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return type;
}

Json HttpResponse::json() const {
  // Comes before the type check so that an HTML error page is reported as its status, with the
  // body kept, and not as a decode error.
  requireSuccess();
  const std::string type = mediaType();
  // Suffixed types such as "application/problem+json" count as JSON; the length test refuses a
  // bare "+json".
  const bool isJson = type == "application/json" || (type.size() > 5 && type.ends_with("+json"));
  if (!isJson) {
    throw HttpError(HttpError::Kind::decode,
                    fmt::format("{}: expected JSON, got \"{}\"", HttpURL::redacted(url), type.empty() ? "no type" : type));
  }
  try {
    // Bytes that are not UTF-8 read as U+FFFD: one such text does not cost the whole reply.
    std::string repaired;
    return parseJson(repairedUtf8(body, repaired));
  } catch (const JsonError& error) {
    // Always throws, so control never runs off the end of the function.
    throwDecodeError(*this, error);
  }
}

void throwDecodeError(const HttpResponse& response, const JsonError& error) {
  throw HttpError(HttpError::Kind::decode, fmt::format("{}: {}", HttpURL::redacted(response.url), error.what()));
}

}  // namespace Platform
