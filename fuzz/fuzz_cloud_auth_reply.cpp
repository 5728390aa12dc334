// The identity and token services' replies: the first byte picks the reader (a sign-in or sign-up
// reply, a refresh reply, an account lookup, an error reply on a sign-in or on a refresh), the rest
// is the body. A reply reads to tokens and a uid that are never empty and a lifetime within a
// day, or fails with AuthError{internalError}; an error reply always gives an AuthError whose code
// is one of the table's and whose description is never empty.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzSupport.hpp"
#include "platform/Cloud/AuthError.hpp"
#include "platform/Cloud/RefreshReply.hpp"
#include "platform/Cloud/SignInReply.hpp"
#include "platform/Cloud/User.hpp"

namespace {

using Platform::Cloud::AuthError;
using Vorna::Fuzz::check;

void checkMalformed(const AuthError& error) {
  check(error.code() == AuthError::Code::internalError, "an unreadable reply is an internal error");
}

void readSignIn(std::string_view body) {
  try {
    const auto reply = Platform::Cloud::SignInReply::read(body);
    check(!reply.idToken.empty() && !reply.refreshToken.empty() && !reply.uid.empty(), "a sign-in carries its tokens");
    check(reply.expiresIn.count() >= 0 && reply.expiresIn.count() <= 86400, "a lifetime is at most a day");
  } catch (const AuthError& error) {
    checkMalformed(error);
  }
}

void readRefresh(std::string_view body) {
  try {
    const auto reply = Platform::Cloud::RefreshReply::read(body);
    check(!reply.idToken.empty() && !reply.refreshToken.empty() && !reply.uid.empty(), "a refresh carries its tokens");
    check(reply.expiresIn.count() >= 0 && reply.expiresIn.count() <= 86400, "a lifetime is at most a day");
  } catch (const AuthError& error) {
    checkMalformed(error);
  }
}

void readLookup(std::string_view body) {
  try {
    const auto user = Platform::Cloud::User::fromLookupReply(body);
    check(!user.uid.empty(), "a looked-up user has a uid");
    for (const auto& provider : user.providerIDs) check(!provider.empty(), "provider ids are never empty");
  } catch (const AuthError& error) {
    checkMalformed(error);
  }
}

void checkMapped(const AuthError& error, bool onRefresh) {
  const int code = error.numericCode();
  check(code == 17004 || code == 17005 || (code >= 17007 && code <= 17011) || code == 17014 || code == 17026 ||
            code == 17999 || (onRefresh && code == 17021),
        "an error reply maps to a code of the table");
  check(!error.description().empty(), "an error has a description");
}

void readSignInError(std::string_view body) { checkMapped(AuthError::fromErrorReply(body, 400, false), false); }
void readRefreshError(std::string_view body) {
  checkMapped(AuthError::fromErrorReply(body, 400, true), true);
  checkMapped(AuthError::fromServerMessage(body, true), true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr Vorna::Fuzz::Reader readers[] = {readSignIn, readRefresh, readLookup, readSignInError, readRefreshError};
  Vorna::Fuzz::readWithPicked(data, size, readers);
  return 0;
}
