#pragma once

#include <string>
#include <string_view>

namespace Vorna::AIPromptBuilder {

// The localised persona of the assistant.
std::string assistantPersona();
// The assistant's persona, an empty line and the context of today's date and time zone.
std::string assistantSystemPrompt(std::string_view today, std::string_view timeZoneIdentifier);
// The prompt of proactive notification copy: the time context, the persona, the one-way rules and
// the follow-up instructions, joined by line breaks.
std::string notificationModePrompt(std::string_view today, std::string_view timeZoneIdentifier);
// The instructions of the conversation summary and of the memory extraction, looked up once.
const std::string& summarizeInstructions();
const std::string& staticUserMemoryInstructions();

}  // namespace Vorna::AIPromptBuilder
