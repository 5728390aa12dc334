/*
 * Gives each intent failure a name and a localisation key, and resolves the key to its text once,
 * when the error is built.
 */
#include "app/Sources/Intents/VornaIntentError.hpp"

#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"

namespace Vorna {

// The text is kept as a member because what() returns a pointer into it, valid only while this
// error lives unchanged.
VornaIntentError::VornaIntentError(Code code)
    : code_(code),
      description_(LocalizedStringKey(std::string(descriptionKey(code))).localizedText().value_or("")) {}

std::string_view VornaIntentError::name(Code code) {
  switch (code) {
    case Code::projectNotFound:
      return "projectNotFound";
    case Code::sectionNotFound:
      return "sectionNotFound";
    case Code::taskNotFound:
      return "taskNotFound";
    case Code::emptyQuery:
      return "emptyQuery";
    case Code::emptyTitle:
      return "emptyTitle";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

std::string_view VornaIntentError::descriptionKey(Code code) {
  switch (code) {
    case Code::projectNotFound:
      return "appIntentProjectNotFoundError";
    case Code::sectionNotFound:
      return "appIntentSectionNotFoundError";
    case Code::taskNotFound:
      return "appIntentTaskNotFoundError";
    case Code::emptyQuery:
      return "appIntentEmptyQueryError";
    case Code::emptyTitle:
      return "appIntentEmptyTitleError";
  }
  return "";
}

}  // namespace Vorna
