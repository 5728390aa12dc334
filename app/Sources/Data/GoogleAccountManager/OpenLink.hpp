#pragma once

// Hands a link to the desktop's browser through "openURL" and, when none takes it, says so in the
// banner ("The link could not be opened") with the link itself, so it can be copied from there.

#include <string>

namespace Vorna {

// Whether the desktop accepted the link at once; a browser that fails later says so itself.
bool openLinkOrSayWhy(const std::string& address);
// The banner that says a link could not be opened (also for a failure reported later).
void sayLinkCouldNotBeOpened(const std::string& address);

}  // namespace Vorna
