#pragma once

#include <string>
#include <string_view>

#include "platform/Base/Locale.hpp"

namespace Vorna {

struct EventSearchHit;

// The texts of the event nudge request: the event lines that describe one event to the model, the
// per-event prompt and the instructions. All are localisation keys whose English text is the key.
namespace EventNudgePrompt {

// The task text of the prompt; the event lines follow "Event details:" and its line break.
inline constexpr std::string_view taskKey =
    "Task:\n"
    "Write one short push notification for this single upcoming calendar event.\n"
    "\n"
    "Return STRICT JSON matching exactly this schema:\n"
    "{\"title\": string, \"body\": string}\n"
    "\n"
    "Output limits:\n"
    "- title max 40 characters\n"
    "- body max 80 characters\n"
    "- no extra keys\n"
    "- no markdown\n"
    "\n"
    "Writing rules:\n"
    "- Address only the user.\n"
    "- You are not attending this event; never write as a participant, host, organizer, or group "
    "member.\n"
    "- Use only the supplied details.\n"
    "- Prefer a grounded reminder over creative embellishment.\n"
    "- If the event is routine, sparse, or recurring, keep the copy plain, practical and "
    "understated.\n"
    "- Do not turn ordinary events into parties, invitations, or team announcements.\n"
    "- Do not invent excitement, social plans, preparation, or importance the details do not "
    "support.\n"
    "- If the event is clearly high-stakes, a short good-luck note is fine.\n"
    "- Prefer concrete details like the time, the location, or an obvious prep cue over generic "
    "hype.\n"
    "- Do not ask questions.\n"
    "\n"
    "Event details:\n"
    "%@";

// The instructions given to the model with every nudge prompt.
inline constexpr std::string_view instructionsKey =
    "You write concise push notification copy for upcoming calendar events in Vorna.\n"
    "This is notification copy, not chat.\n"
    "The notification is for one user reading their own calendar reminder.\n"
    "Write from the outside as the app, never as a participant, host, organizer, or attendee.\n"
    "Stay grounded in the provided event details.\n"
    "Sparse, generic, or recurring events should sound literal and understated.\n"
    "Do not turn ordinary events into celebrations, invitations, or team announcements.\n"
    "Do not invent mood, social plans, prep work, or stakes that are not supported by the event "
    "details.\n"
    "Snark is allowed only if it stays subtle, smart, and useful. Clarity matters more than "
    "personality.\n"
    "Prefer concrete reminders over playful embellishment.\n"
    "Do not ask questions or ask the user to reply.\n"
    "\n"
    "Examples:\n"
    "- Bad for a plain lunch event: \"Lunch party time! Grab your crew for a fun-filled break!\" "
    "(it seems to invite the user and sounds fake)\n"
    "- Bad for a plain lunch event: \"Lunch at 12:00 PM. Recurs every weekday.\" (too dry and "
    "factual for a notification)\n"
    "- Better for a plain lunch event: {\"title\":\"Lunch\",\"body\":\"Lunch time starts soon. A "
    "good moment to step away.\"} (a good nudge)\n"
    "- For a clearly high-stakes event, a short encouraging line is fine, such as \"You have "
    "prepared for this. Good luck.\"";

// Whether the title, lower-cased with every run outside a-z and 0-9 made one space, is one of the
// generic phrases or has one of them as a word.
bool isGenericTitle(std::string_view title);
// "high-stakes" when the lower-cased title, a space and the whole notes hold a high-stakes keyword,
// else "normal".
std::string_view importance(const EventSearchHit& event);
// The event lines: title, start time of day, minutes, recurrence, specificity, importance, tone,
// then location and notes (trimmed, at most 180 characters) when not empty.
std::string describeEvent(const EventSearchHit& event, std::string_view timeZoneIdentifier,
                          const Platform::Locale& locale);
// The localised task text with the event lines in the current locale.
std::string nudgePrompt(const EventSearchHit& event, std::string_view timeZoneIdentifier);
// The localised instructions.
std::string nudgeInstructions();

}  // namespace EventNudgePrompt

}  // namespace Vorna
