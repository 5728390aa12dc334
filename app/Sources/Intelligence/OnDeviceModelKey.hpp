#pragma once

// The language model server on this computer that writes the morning texts and the event nudges.
// App-storage settings "onDeviceModelURL" (default "http://127.0.0.1:11434", loopback only) and
// "onDeviceModel" (a model name; empty for the first model the server lists). While
// VORNA_ASSISTANT_SERVICE points the assistant at a local fake, the address is the fake's too.

#include <memory>
#include <string_view>

#include "platform/OnDeviceModel/LanguageModel.hpp"
#include "platform/Shared/SharedKey.hpp"

namespace Vorna {

namespace OnDeviceModelKeys {
inline constexpr auto onDeviceModelURL = Platform::SharedKey<std::string>::appStorage(
    "onDeviceModelURL", [] { return std::string(Platform::LanguageModel::defaultAddress); });
inline constexpr auto onDeviceModel = Platform::SharedKey<std::string>::appStorage("onDeviceModel");
}  // namespace OnDeviceModelKeys

// The settings as they stand: the fake's address while the fake assistant service is set, else the
// stored ones (an empty address reads as the default).
Platform::LanguageModel::Settings currentOnDeviceModelSettings();

// The dependency `onDeviceModel`: one model client for the process over the current settings.
// Tests put a scripted model in its place.
struct OnDeviceModelKey {
  using Value = std::shared_ptr<Platform::LanguageModel>;
  static constexpr std::string_view name = "onDeviceModel";
  static Value liveValue();
};

}  // namespace Vorna
