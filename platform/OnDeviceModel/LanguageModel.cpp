/*
 * Finds out whether a chat-completions server answers and which model to use, and turns
 * instructions and a prompt into one answer. respond goes through availability first, so each
 * answer costs a model-list request before the completion. A failed lookup is an empty result in
 * availability and an exception in respond.
 */
#include "platform/OnDeviceModel/LanguageModel.hpp"

#include <utility>

#include "platform/Base/Json.hpp"
#include "platform/Base/URLComponents.hpp"
#include "platform/ChatCompletions/ChatCompletionsClient.hpp"
#include "platform/Concurrency/Asio.hpp"  // before any Qt header
#include "platform/Concurrency/Task.hpp"
#include "platform/Http/HttpRequest.hpp"
#include "platform/Http/HttpResponse.hpp"

namespace Platform {

namespace {

std::string withoutClosingSlash(std::string address) {
  while (!address.empty() && address.back() == '/')
    address.pop_back();
  return address;
}

}  // namespace

// A null client selects the shared one.
LanguageModel::LanguageModel(SettingsSource settings, std::shared_ptr<ChatCompletionsClient> client)
    : settings_(std::move(settings)),
      client_(client ? std::move(client) : ChatCompletionsClient::shared()) {}

LanguageModel::~LanguageModel() = default;

bool LanguageModel::isAllowedAddress(std::string_view address) {
  const auto url = URLComponents::parse(address);
  if (!url || !url->scheme())
    return false;
  return (*url->scheme() == "http" || *url->scheme() == "https") && url->hasLoopbackHost();
}

std::optional<std::string> LanguageModel::modelFromList(std::string_view body,
                                                        std::string_view named) {
  // The last argument turns parse exceptions off; broken JSON comes back as a discarded value,
  // tested next.
  const Json json = Json::parse(body, nullptr, false);
  if (json.is_discarded() || !json.is_object())
    return std::nullopt;
  const auto data = json.find("data");
  if (data == json.end() || !data->is_array())
    return std::nullopt;
  for (const auto& entry : *data) {
    if (!entry.is_object())
      continue;
    const auto id = entry.find("id");
    // Entries without a usable id are skipped: [{"id":""},{"id":"a"}] gives "a" when `named` is
    // empty. When `named` is "b" the result is "b", as the list only has to show that some model
    // exists.
    if (id != entry.end() && id->is_string() && !id->get_ref<const std::string&>().empty()) {
      return named.empty() ? id->get<std::string>() : std::string(named);
    }
  }
  return std::nullopt;
}

Async<std::optional<std::string>> LanguageModel::availability() {
  const Settings settings = settings_();
  if (!isAllowedAddress(settings.address))
    co_return std::nullopt;
  auto request = HttpRequest::get(withoutClosingSlash(settings.address) + std::string(modelsPath));
  request.totalTimeout = availabilityTimeout;
  request.connectTimeout = availabilityTimeout;
  request.idleTimeout = availabilityTimeout;
  request.maxBodyBytes = 4 * 1024 * 1024;
  std::optional<HttpResponse> response;
  try {
    auto sending = client_->http().send(std::move(request));
    response = co_await std::move(sending);
  } catch (const CancellationError&) {
    // Handlers are tried in order, so cancellation is caught ahead of the general handler and
    // passed on; it must not be mistaken for an absent server.
    throw;
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
  if (!response->isSuccess())
    co_return std::nullopt;
  co_return modelFromList(response->body, settings.model);
}

Async<std::string> LanguageModel::respond(std::string instructions, std::string prompt) {
  const Settings settings = settings_();
  // A virtual call, so a subclass that overrides availability also decides which model is used
  // here.
  auto checking = availability();
  const auto model = co_await std::move(checking);
  if (!model)
    throw LanguageModelUnavailableError{};
  ChatCompletionRequest request{
      *model,
      {{"system", std::move(instructions), std::nullopt, std::nullopt, std::nullopt},
       {"user", std::move(prompt), std::nullopt, std::nullopt, std::nullopt}},
      ChatCompletionRequest::ToolChoice::none,
      {}};
  auto completing =
      client_->complete(withoutClosingSlash(settings.address), std::nullopt, std::move(request));
  const auto reply = co_await std::move(completing);
  // A reply without choices gives an empty answer, not an error; front() on an empty list would be
  // undefined.
  if (reply.root.choices.empty())
    co_return std::string();
  co_return reply.root.choices.front().message.content;
}

}  // namespace Platform
