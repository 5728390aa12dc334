#pragma once

#include <chrono>
#include <filesystem>
#include <string_view>

#include "platform/Base/JsonFwd.hpp"
#include "platform/Shared/SharedCoding.hpp"

namespace Platform {

// Where a key's value lives.
enum class SharedKeyKind {
  inMemory,    // in the process only, from first use to the end of the process
  appStorage,  // one entry of the settings file (AppPaths::settingsFile())
  file,        // a JSON file of its own
};

// Which folder a file key's file is in.
enum class SharedFolder {
  data,   // AppPaths::dataDirectory()
  cache,  // AppPaths::cacheDirectory()
};

// A shared key: a kind, a name, a value type and a default. Keys are constant values, declared
// once where their users can see them:
//
//   inline constexpr auto selectedTask = SharedKey<std::optional<std::string>>::inMemory("selectedTask");
//   inline constexpr auto fontFactor = SharedKey<double>::appStorage("fontFactor", [] { return 1.0; });
//   inline constexpr auto thread = SharedKey<AIChatThread>::file("aiChatThread.json", &AIChatThread::empty);
//
// The default is a function evaluated when the value is first needed (so a default of "now" is the
// moment of that first need); none means `T{}`. It runs under the key's lock and must not use
// another key. The name must outlive every use of the key (a literal, in practice).
//
// A file or app-storage key that changes often (a pane's width under a drag) can write its file at
// most once per delay, from the background, with the latest value (`coalescingWrites`); the value
// and its change signals stay immediate, and SharedWrites::flush() writes what still waits (at quit).
//
// A file key's file is `name` in its folder, or the path `locate(name)` gives when one is set (a
// function that may also prepare the place, as a migration of an older file would). The path is
// resolved each time a Shared is made from the key, from the environment at that moment.
template <class T>
struct SharedKey {
  using Value = T;
  using MakeDefault = T (*)();
  using Locate = std::filesystem::path (*)(std::string_view name);

  SharedKeyKind kind = SharedKeyKind::inMemory;
  std::string_view name;
  MakeDefault makeDefault = nullptr;
  SharedFolder folder = SharedFolder::data;
  Locate locate = nullptr;
  const SharedCodec<T>* codec = nullptr;
  std::chrono::milliseconds writeDelay{0};  // 0 writes each change at once

  static constexpr SharedKey inMemory(std::string_view name, MakeDefault makeDefault = nullptr) {
    return SharedKey{SharedKeyKind::inMemory, name, makeDefault, SharedFolder::data, nullptr, nullptr};
  }
  static constexpr SharedKey appStorage(std::string_view name, MakeDefault makeDefault = nullptr,
                                        const SharedCodec<T>* codec = &defaultCodec) {
    return SharedKey{SharedKeyKind::appStorage, name, makeDefault, SharedFolder::data, nullptr, codec};
  }
  static constexpr SharedKey file(std::string_view name, MakeDefault makeDefault = nullptr,
                                  SharedFolder folder = SharedFolder::data,
                                  const SharedCodec<T>* codec = &defaultCodec) {
    return SharedKey{SharedKeyKind::file, name, makeDefault, folder, nullptr, codec};
  }
  static constexpr SharedKey file(std::string_view name, MakeDefault makeDefault, Locate locate,
                                  const SharedCodec<T>* codec = &defaultCodec) {
    return SharedKey{SharedKeyKind::file, name, makeDefault, SharedFolder::data, locate, codec};
  }

  // The same key, its file written at most once per `delay`, with the latest value.
  constexpr SharedKey coalescingWrites(std::chrono::milliseconds delay) const {
    SharedKey key = *this;
    key.writeDelay = delay;
    return key;
  }

  T defaultValue() const { return makeDefault ? makeDefault() : T{}; }

  static constexpr SharedCodec<T> defaultCodec{};
};

}  // namespace Platform
