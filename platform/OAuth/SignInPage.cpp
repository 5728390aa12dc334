#include "platform/OAuth/SignInPage.hpp"

#include "platform/Base/Format.hpp"

namespace Platform {

std::string SignInPage::text(Kind kind) {
  switch (kind) {
    case Kind::signedIn: return "You're signed in. You can close this tab and return to Vorna.";
    case Kind::cancelled: return "Sign-in was cancelled. You can close this tab.";
    case Kind::refused: return "This page is no part of a Vorna sign-in. You can close this tab.";
  }
  return {};
}

std::string SignInPage::html(Kind kind) {
  // The browser's own system colours (Canvas, CanvasText) follow the scheme the desktop prefers,
  // so the page names no colour of its own and carries no script.
  return fmt::format(
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"color-scheme\" content=\"light dark\">"
      "<title>Vorna</title>"
      "<style>:root{{color-scheme:light}}"
      "@media (prefers-color-scheme: dark){{:root{{color-scheme:dark}}}}"
      "body{{background:Canvas;color:CanvasText;font-family:system-ui,sans-serif;"
      "display:flex;align-items:center;justify-content:center;min-height:90vh;margin:0}}"
      "p{{font-size:1.25rem;max-width:32rem;text-align:center}}</style></head>"
      "<body><p>{}</p></body></html>\n",
      text(kind));
}

}  // namespace Platform
