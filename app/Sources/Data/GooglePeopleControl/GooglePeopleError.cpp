/*
 * Turns the status and body of a People API answer into an error that carries a case to branch on
 * and a readable sentence. forReply judges the status first and looks into the body only for a
 * 403, where the text can make a plain refusal a missing scope or bad credentials. Whatever it
 * cannot name becomes requestFailed with the status kept. Both constructors end in the private
 * one, where describe builds the what() text.
 */
#include "app/Sources/Data/GooglePeopleControl/GooglePeopleError.hpp"

#include <unicode/utf8.h>

#include <cstdint>
#include <string>

#include "platform/Base/Text.hpp"
#include "platform/Feature/TypeName.hpp"

namespace Vorna {

namespace {

std::string describe(GooglePeopleError::Code code, int statusCode) {
  switch (code) {
    case GooglePeopleError::Code::requestFailed:
      return "The contact search failed with HTTP status " + std::to_string(statusCode) + ".";
    case GooglePeopleError::Code::accountNotFound:
      return "No Google account is connected to search contacts.";
    case GooglePeopleError::Code::invalidResponse:
      return "Google answered the contact search with something unreadable.";
    case GooglePeopleError::Code::missingScope:
      return "The Google account has not allowed Vorna to read contacts.";
    case GooglePeopleError::Code::unauthorized:
      break;
  }
  return "The Google account's sign-in is no longer accepted.";
}

bool isUTF8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  // ICU counts in 32 bits, so a longer body is refused here: 2^32 + 5 bytes would be cut to 5,
  // which differs from the real size.
  if (std::string_view::size_type(length) != text.size()) return false;
  std::int32_t offset = 0;
  while (offset < length) {
    UChar32 codePoint = 0;
    U8_NEXT(bytes, offset, length, codePoint);
    // U8_NEXT moves offset past what it read and gives a negative code point for an ill-formed
    // sequence. An empty body skips the loop and passes.
    if (codePoint < 0) return false;
  }
  return true;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

GooglePeopleError::GooglePeopleError(Code code) : GooglePeopleError(code, 0) {}

GooglePeopleError::GooglePeopleError(Code code, int statusCode)
    : std::runtime_error(describe(code, statusCode)), code_(code), statusCode_(statusCode) {}

GooglePeopleError GooglePeopleError::requestFailed(int statusCode) { return {Code::requestFailed, statusCode}; }

std::optional<GooglePeopleError> GooglePeopleError::forReply(int statusCode, std::string_view body) {
  if (statusCode >= 200 && statusCode <= 299) return std::nullopt;
  if (statusCode == 401) return GooglePeopleError(Code::unauthorized);
  if (statusCode == 403 && isUTF8(body)) {
    const std::string text = Platform::Text::lowercased(body);
    // Tested before the credentials phrases, so a body that matches both counts as a missing
    // scope. The two single words may stand anywhere in the text, in either order.
    if (contains(text, "access_token_scope_insufficient") || (contains(text, "insufficient") && contains(text, "scope"))) {
      return GooglePeopleError(Code::missingScope);
    }
    if (contains(text, "invalid authentication credentials") || contains(text, "invalid credentials") ||
        contains(text, "login required")) {
      return GooglePeopleError(Code::unauthorized);
    }
  }
  return requestFailed(statusCode);
}

std::string_view GooglePeopleError::caseName() const noexcept { return Platform::enumCaseName(code_); }

}  // namespace Vorna
