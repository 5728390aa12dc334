/*
 * Puts together the texts sent to the model from catalogue strings and the caller's date and time
 * zone. Both prompt functions embed the persona and build a new string on each call, while the two
 * instruction texts are looked up once and shared by reference.
 */
#include "app/Sources/Intelligence/AIPromptBuilder.hpp"

#include "app/Sources/Intelligence/AssistantPersona.hpp"
#include "platform/Base/StringCatalogue.hpp"

namespace Vorna::AIPromptBuilder {

std::string assistantPersona() {
  return Platform::localized(Vorna::assistantPersona);
}

std::string assistantSystemPrompt(std::string_view today, std::string_view timeZoneIdentifier) {
  return assistantPersona() + "\n" + Platform::localized("") + "\n" +
         Platform::localizedFormat("Context:\n- today: %@\n- timezone: %@", std::string(today),
                                   std::string(timeZoneIdentifier)) +
         "\n";
}

std::string notificationModePrompt(std::string_view today, std::string_view timeZoneIdentifier) {
  // The time context and the one-way rules are read by the model only, so they stay untranslated.
  std::string timeContext = "TIME_CONTEXT(";
  // The values go in exactly as passed: a day D and a zone Z give "TIME_CONTEXT(D,Z)".
  timeContext.append(today).append(",").append(timeZoneIdentifier).append(")");
  static constexpr std::string_view oneWayRules =
      "Notification mode:\n"
      "- Write one-way push notification copy, not chat.\n"
      "- Never ask questions or imply the user can reply.\n"
      "- Avoid response-seeking phrases like \"let me know\", \"tell me\", or \"reply\".";
  return timeContext + "\n" + assistantPersona() + "\n" + std::string(oneWayRules) + "\n" +
         Platform::localized("FOLLOW_UP_INSTRUCTIONS");
}

const std::string& summarizeInstructions() {
  // Initialised on the first call, so a language change after that does not alter the text. The
  // returned reference stays valid for the rest of the program.
  static const std::string text = Platform::localized("SUMMARIZE_INSTRUCTIONS");
  return text;
}

const std::string& staticUserMemoryInstructions() {
  static const std::string text = Platform::localized("STATIC_USER_MEMORY_INSTRUCTIONS");
  return text;
}

}  // namespace Vorna::AIPromptBuilder
