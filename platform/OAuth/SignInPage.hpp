#pragma once

#include <string>

namespace Platform {

// The page the browser tab ends on: script-free, light or dark as the desktop prefers.
struct SignInPage {
  enum class Kind {
    signedIn,   // "You're signed in. You can close this tab and return to Vorna."
    cancelled,  // "Sign-in was cancelled. You can close this tab." (also a denial, a failure)
    refused,    // a request that is no part of a sign-in in progress (sent with status 400)
  };

  static std::string html(Kind kind);
  // The message alone, as the page shows it.
  static std::string text(Kind kind);
  static int status(Kind kind) { return kind == Kind::refused ? 400 : 200; }
};

}  // namespace Platform
