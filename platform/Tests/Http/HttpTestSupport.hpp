#pragma once

#include <asio/bind_cancellation_slot.hpp>
#include <asio/cancellation_signal.hpp>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/use_future.hpp>

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Http/HttpClient.hpp"
#include "platform/HttpTestServer/AwaitBlocking.hpp"

namespace Platform::Testing {

template <class T>
T await(asio::awaitable<T> task) {
  return awaitBlocking(std::move(task));
}

// The HttpError a task ended with; nothing when it succeeded.
template <class T>
std::optional<HttpError> awaitError(asio::awaitable<T> task) {
  try {
    await(std::move(task));
  } catch (const HttpError& error) {
    return error;
  }
  return std::nullopt;
}

// Every entry of a folder, for checking that nothing was left behind.
inline std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

}  // namespace Platform::Testing
