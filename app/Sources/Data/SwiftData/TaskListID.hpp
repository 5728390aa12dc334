#pragma once

#include <string_view>

namespace Vorna::TaskListID {

// The built-in lists. A task filed in one carries its id as both projectID and sectionID. Ids are
// compared as exact, case-sensitive whole strings: "Inbox" is not the inbox.
inline constexpr std::string_view inbox = "inbox";
inline constexpr std::string_view completed = "completed";
inline constexpr std::string_view deleted = "deleted";
// The id under which callers ask for the recently deleted list (the page of that name); no task
// carries it, and the index sweep leaves it alone.
inline constexpr std::string_view recentlyDeleted = "recentlyDeleted";

// "inbox", "completed" or "deleted".
constexpr bool isBuiltIn(std::string_view id) { return id == inbox || id == completed || id == deleted; }

}  // namespace Vorna::TaskListID
