#pragma once

// Where the assistant's requests go: the app-storage settings "assistantServiceURL" (the
// chat-completions service; its requests go to it + "/v1/chat/completions") and
// "webSearchServiceURL" (the scheme and host of an HTML web search whose "/html/?q=" page the web
// search tool reads; empty, so off, by default: no search service is built in). The service key is the keyring item "openAiKey", read before every
// request and never kept.
//
// VORNA_ASSISTANT_SERVICE=http://127.0.0.1:<port> points both addresses at a local fake service
// for that run (key "vorna-fake-assistant", the keyring untouched), writing nothing; a value that is
// not a loopback address is refused with one line on standard error and the settings hold.

#include <string>
#include <string_view>
#include <optional>
#include <vector>

namespace Vorna {

struct AssistantServiceSettings {
  static constexpr std::string_view fakeServiceVariable = "VORNA_ASSISTANT_SERVICE";
  static constexpr std::string_view fakeKey = "vorna-fake-assistant";
  static constexpr std::string_view keychainItem = "openAiKey";
  static constexpr std::string_view defaultServiceURL = "https://api.openai.com";
  static constexpr std::string_view assistantModel = "gpt-4.1-mini";
  static constexpr std::string_view smallModel = "gpt-4.1-nano";

  std::string assistantServiceURL{defaultServiceURL};
  std::string webSearchServiceURL;
  bool fakeService = false;

  bool operator==(const AssistantServiceSettings&) const = default;

  // The fake service when VORNA_ASSISTANT_SERVICE names a loopback address, else the settings (an
  // empty stored service address reads as the default).
  static AssistantServiceSettings current();
  static std::optional<AssistantServiceSettings> forFakeService(std::string_view baseURL);
  // An address the key or a query may go to: https with a host, or http to a loopback host; no
  // user info, query or fragment. A trailing "/" does not count.
  static bool isPermittedAddress(std::string_view url);
  // The address without its trailing "/".
  static std::string trimmed(std::string_view url);

  // The settings keys whose address is refused, in the order above; an empty web search address
  // is not missing (the search is off).
  std::vector<std::string> missingSettings() const;
  bool isConfigured() const { return missingSettings().empty(); }
  bool isWebSearchConfigured() const;

  // The service key: the fake's for the fake service, else the keyring's. Throws
  // KeychainHelper::KeychainError (noApiKey, locked, unavailable). Runs on the caller's thread: the
  // keyring read is synchronous, so never call it on the GUI thread.
  std::string serviceKey() const;
};

}  // namespace Vorna
