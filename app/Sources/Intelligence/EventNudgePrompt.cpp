/*
 * Describes a calendar event to the model as plain lines, with hints worked out from its title,
 * notes, place and recurrence. describeEvent() combines the generic-title test and the keyword
 * test with trimmed details, and nudgePrompt() puts the result into the localised task text. The
 * hints are fixed English words, while the start time follows the locale and time zone.
 */
#include "app/Sources/Intelligence/EventNudgePrompt.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "app/Sources/Data/Calendar/EventUtils/EventSearchHit.hpp"
#include "app/Sources/Intelligence/ShortTimeFormatter.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Base/Text.hpp"

namespace Vorna::EventNudgePrompt {

namespace {

// Written in the form normalised() produces, or they would never match: "1:1" becomes "1 1" and
// "check-in" becomes "check in".
constexpr std::array<std::string_view, 15> genericPhrases = {
    "1 1",     "appointment",  "breakfast", "call",       "check in",
    "checkin", "coffee",       "dinner",    "focus time", "lunch",
    "meeting", "office hours", "review",    "standup",    "sync"};

// Must be lower case, as they are searched for in lower-cased text. They also match inside longer
// words, so "finalize budget" counts through "final".
constexpr std::array<std::string_view, 8> highStakesKeywords = {
    "exam",  "interview", "presentation", "pitch",
    "final", "defense",   "hearing",      "important meeting"};

constexpr std::size_t notesLimit = 180;

bool isAsciiLetterOrDigit(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9');
}

// "[^a-z0-9]+" replaced by one space, over code points: a non-ASCII letter is a separator.
std::string normalised(std::string_view lowered) {
  std::string out;
  bool inRun = false;
  std::size_t i = 0;
  while (i < lowered.size()) {
    const auto byte = static_cast<unsigned char>(lowered[i]);
    // The first byte of a UTF-8 character gives its length, so a multi-byte letter is skipped
    // whole: "café 1" becomes "caf 1", with é and the space after it merged into one separator.
    std::size_t length = 1;
    if (byte >= 0xF0)
      length = 4;
    else if (byte >= 0xE0)
      length = 3;
    else if (byte >= 0xC0)
      length = 2;
    if (length == 1 && isAsciiLetterOrDigit(static_cast<char32_t>(byte))) {
      out.push_back(static_cast<char>(byte));
      inRun = false;
    } else if (!inRun) {
      out.push_back(' ');
      inRun = true;
    }
    // Limited to the bytes left, so a character cut off at the end cannot move the index past the
    // text.
    i += std::min(length, lowered.size() - i);
  }
  return out;
}

bool isGenericPhrase(std::string_view text) {
  return std::ranges::find(genericPhrases, text) != genericPhrases.end();
}

std::string startTime(Platform::Date start, std::string_view timeZoneIdentifier,
                      const Platform::Locale& locale) {
  return shortTimeFormatter(timeZoneIdentifier, locale).string(start);
}

}  // namespace

bool isGenericTitle(std::string_view title) {
  const std::string text =
      Platform::Text::trimmingWhitespaceAndNewlines(normalised(Platform::Text::lowercased(title)));
  // A title made only of symbols or non-ASCII letters ends up empty and does not count as generic.
  if (text.empty())
    return false;
  // Phrases of several words can match only here, against the whole title: "1:1" is generic, but
  // "Weekly 1:1" is not, as the loop below tests single words.
  if (isGenericPhrase(text))
    return true;
  std::size_t start = 0;
  // For "team lunch friday" the words tested are "team" and then "lunch", which matches. After the
  // last word, start becomes size + 1 and ends the loop.
  while (start <= text.size()) {
    const auto end = std::min(text.find(' ', start), text.size());
    if (end > start && isGenericPhrase(std::string_view(text).substr(start, end - start)))
      return true;
    start = end + 1;
  }
  return false;
}

std::string_view importance(const EventSearchHit& event) {
  // The space keeps the last word of the title from running into the first word of the notes.
  const std::string text = Platform::Text::lowercased(event.title + " " + event.notes);
  const bool high = std::ranges::any_of(highStakesKeywords, [&text](std::string_view keyword) {
    return text.find(keyword) != std::string::npos;
  });
  return high ? "high-stakes" : "normal";
}

std::string describeEvent(const EventSearchHit& event, std::string_view timeZoneIdentifier,
                          const Platform::Locale& locale) {
  const std::string location =
      Platform::Text::trimmingWhitespaceAndNewlines(event.location.value_or(""));
  const std::string notes = Platform::Text::prefixGraphemes(
      Platform::Text::trimmingWhitespaceAndNewlines(event.notes), notesLimit);
  const double seconds = event.endDate.timeIntervalSinceReferenceDate() -
                         event.startDate.timeIntervalSinceReferenceDate();
  // Whole minutes, rounded towards zero: 150 seconds give 2. Anything below 2, including an empty
  // or negative span, becomes 1.
  auto minutes = static_cast<long long>(std::trunc(seconds / 60.0));
  if (minutes < 2)
    minutes = 1;
  const bool generic = isGenericTitle(event.title);
  const bool hasDetails = !location.empty() || !notes.empty();
  // A single "Lunch" is "routine generic" without details and "specific" with a location; a
  // recurring "Lunch" is "routine recurring" either way. A single "Dentist" without details is
  // "sparse".
  std::string_view specificity;
  if (!event.isRecurring) {
    specificity = hasDetails ? "specific" : (generic ? "routine generic" : "sparse");
  } else {
    specificity = (!generic && hasDetails) ? "specific" : "routine recurring";
  }
  const std::string_view tone = specificity == "specific" ? "grounded" : "understated";

  std::string lines = "- title: " + event.title;
  lines += "\n- startsAt: " + startTime(event.startDate, timeZoneIdentifier, locale);
  lines += "\n- durationMinutes: " + std::to_string(minutes);
  lines += std::string("\n- recurrence: ") + (event.isRecurring ? "recurring" : "single");
  lines += "\n- specificity: " + std::string(specificity);
  lines += "\n- importance: " + std::string(importance(event));
  lines += "\n- toneHint: " + std::string(tone);
  // Optional lines come last and are left out when blank, so the model sees no empty fields.
  if (!location.empty())
    lines += "\n- location: " + location;
  if (!notes.empty())
    lines += "\n- notes: " + notes;
  return lines;
}

std::string nudgePrompt(const EventSearchHit& event, std::string_view timeZoneIdentifier) {
  // The event lines take the place of "%@" in the task text, so a translation must keep that
  // placeholder.
  return Platform::localizedFormat(
      taskKey, describeEvent(event, timeZoneIdentifier, Platform::Locale::current()));
}

std::string nudgeInstructions() {
  return Platform::localized(instructionsKey);
}

}  // namespace Vorna::EventNudgePrompt
