#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Concurrency/AsyncFwd.hpp"

namespace Platform {
class LanguageModel;
}

namespace Vorna {

// What one text request to the language model on this computer came to.
struct OnDeviceModelAnswer {
  std::optional<std::string> reply;    // the model's text
  std::optional<std::string> failure;  // the description of an error or of the time-out
};

// Asks the `onDeviceModel` dependency, when it is available, for its answer to the prompt within
// the time limit on `continuousClock`; a time-out cancels the request. Neither field is set when no
// model is available. Logs nothing: each caller logs its own failure.
[[nodiscard]] Platform::Async<OnDeviceModelAnswer> askOnDeviceModel(std::string instructions, std::string prompt,
                                                                    double timeoutSeconds);

// The name of the model the server would use, asked off the main thread (the server may take its
// whole time-out to answer); none without a model, when none answers or when asking fails.
[[nodiscard]] Platform::Async<std::optional<std::string>> onDeviceModelInUse(std::shared_ptr<Platform::LanguageModel> model);

}  // namespace Vorna
