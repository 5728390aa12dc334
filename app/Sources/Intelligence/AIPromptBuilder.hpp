#pragma once

#include <string>
#include <string_view>

namespace Vorna::AIPromptBuilder {

// The assistant's persona, an empty line and the context of today's date and time zone.
std::string assistantSystemPrompt(std::string_view today, std::string_view timeZoneIdentifier);
// The instructions of the conversation summary and of the memory extraction, looked up once.
const std::string& summarizeInstructions();
const std::string& staticUserMemoryInstructions();

}  // namespace Vorna::AIPromptBuilder
