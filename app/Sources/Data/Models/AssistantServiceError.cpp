/*
 * Builds the error with one fixed text for what(), whichever case is passed in.
 */
#include "app/Sources/Data/Models/AssistantServiceError.hpp"

namespace Vorna {

AssistantServiceError::AssistantServiceError(Case errorCase)
    : std::runtime_error("The assistant's address must start with https:// (http only for a service on this computer)."),
      case_(errorCase) {}

}  // namespace Vorna
