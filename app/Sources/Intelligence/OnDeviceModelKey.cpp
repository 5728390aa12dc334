/*
 * Chooses the address and model name for the language model client and creates that client once.
 */
#include "app/Sources/Intelligence/OnDeviceModelKey.hpp"

#include "app/Sources/Data/Models/AssistantServiceSettings.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

Platform::LanguageModel::Settings currentOnDeviceModelSettings() {
  Platform::LanguageModel::Settings settings;
  const auto service = AssistantServiceSettings::current();
  if (service.fakeService) {
    settings.address = service.assistantServiceURL;
  } else {
    const auto stored = Platform::Shared<std::string>(OnDeviceModelKeys::onDeviceModelURL).value();
    // An empty stored address leaves the one Settings starts with.
    if (!stored.empty()) settings.address = stored;
  }
  settings.model = Platform::Shared<std::string>(OnDeviceModelKeys::onDeviceModel).value();
  return settings;
}

OnDeviceModelKey::Value OnDeviceModelKey::liveValue() {
  // The client receives the function itself, not a snapshot of the settings taken at creation.
  static const auto model = std::make_shared<Platform::LanguageModel>(&currentOnDeviceModelSettings);
  return model;
}

}  // namespace Vorna
