#include "app/Sources/Intelligence/AIPromptBuilder.hpp"

#include "app/Sources/Intelligence/AssistantPersona.hpp"
#include "platform/Base/StringCatalogue.hpp"

namespace Vorna::AIPromptBuilder {

std::string assistantSystemPrompt(std::string_view today, std::string_view timeZoneIdentifier) {
  return Platform::localized(assistantPersona) + "\n" + Platform::localized("") + "\n" +
         Platform::localizedFormat("Context:\n- today: %@\n- timezone: %@", std::string(today),
                                   std::string(timeZoneIdentifier)) +
         "\n";
}

const std::string& summarizeInstructions() {
  static const std::string text = Platform::localized("SUMMARIZE_INSTRUCTIONS");
  return text;
}

const std::string& staticUserMemoryInstructions() {
  static const std::string text = Platform::localized("STATIC_USER_MEMORY_INSTRUCTIONS");
  return text;
}

}  // namespace Vorna::AIPromptBuilder
