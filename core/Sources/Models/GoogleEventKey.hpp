#pragma once

#include <string>
#include <string_view>

namespace ZelCore {

struct Event;

// Google gives an invitation the same event id in every attendee's calendar, so two connected
// accounts invited to one meeting each hold an event of that id. The key (`Event::id`) of a Google
// event is therefore scoped by its account: the account's address, "/", Google's id. Google's ids
// never hold a "/", so the key cannot be mistaken for a bare id.
std::string googleEventKey(std::string_view accountEmail, std::string_view googleEventID);

// Google's own id in a key of the account (or a bare id, which is returned as it is): what the
// service is addressed by.
std::string googleEventID(std::string_view accountEmail, std::string_view keyOrID);
// The event's Google id (its key without the account's scope); `id` for any other event.
std::string googleEventID(const Event& event);

// Gives a Google event whose key is a bare Google id (written before keys were scoped) the key of
// its account. Other events, and keys already scoped, stay. Returns whether the key changed.
bool scopeGoogleEventKey(Event& event);

}  // namespace ZelCore
