#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Concurrency/AsyncFwd.hpp"

namespace Platform {

class ChatCompletionsClient;

// A language model server running on this computer that speaks the chat-completions protocol.
// Only a loopback address is ever spoken to, so the texts it is given never leave the machine;
// any other address makes the model unavailable without a request.
class LanguageModel {
 public:
  struct Settings {
    std::string address = std::string(defaultAddress);
    std::string model;  // empty: the first model the server lists

    bool operator==(const Settings&) const = default;
  };
  // Read afresh at every request, so a changed setting applies at the next one.
  using SettingsSource = std::function<Settings()>;

  static constexpr std::string_view defaultAddress = "http://127.0.0.1:11434";
  static constexpr std::string_view modelsPath = "/v1/models";

  explicit LanguageModel(SettingsSource settings,
                         std::shared_ptr<ChatCompletionsClient> client = nullptr);
  virtual ~LanguageModel();
  LanguageModel(const LanguageModel&) = delete;
  LanguageModel& operator=(const LanguageModel&) = delete;

  // The model to use (the named one, else the first listed) when the server answers the model list
  // with 2xx within `availabilityTimeout` and lists at least one model; none otherwise (a refused
  // address, no answer, an error status, a body without a model). Never fails, never logs.
  [[nodiscard]] virtual Async<std::optional<std::string>> availability();
  // One answer: the model of `availability`, a system message with the instructions, a user
  // message with the prompt, no tools, no key; the first choice's content. Throws
  // LanguageModelUnavailableError when no model is available, else the client's errors (a status,
  // transport or decoding failure). Cancelling it ends the transfer.
  [[nodiscard]] virtual Async<std::string> respond(std::string instructions, std::string prompt);

  // The model a "/v1/models" body names: `named` when it is not empty, else the first "id" of its
  // "data" list; none for a body that lists no model id (or is no JSON at all).
  static std::optional<std::string> modelFromList(std::string_view body, std::string_view named);
  // Whether the address may be spoken to: an http or https URL whose host is this machine's own.
  static bool isAllowedAddress(std::string_view address);

  std::chrono::milliseconds availabilityTimeout = std::chrono::seconds(2);

 private:
  SettingsSource settings_;
  std::shared_ptr<ChatCompletionsClient> client_;
};

// No language model server answers on this computer (or its address is not a loopback one).
class LanguageModelUnavailableError : public std::runtime_error {
 public:
  LanguageModelUnavailableError()
      : std::runtime_error("No language model is available on this computer.") {}
};

}  // namespace Platform
