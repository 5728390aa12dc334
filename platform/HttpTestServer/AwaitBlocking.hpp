#pragma once

// asio before any Qt header a test includes: Qt defines `emit` as a macro.
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/use_future.hpp>

#include <utility>

#include "platform/Concurrency/AsyncFwd.hpp"

namespace Platform::Testing {

// Runs one task to its end on a fresh io_context and returns its value (or throws its error). For
// tests whose tasks wait on real sockets (the HTTP client's replies), where a TestMainLoop would go
// idle before the reply arrives: the client keeps this io_context running until it answers.
template <class T>
T awaitBlocking(Async<T> task) {
  asio::io_context io;
  auto future = asio::co_spawn(io, std::move(task), asio::use_future);
  io.run();
  return future.get();
}

}  // namespace Platform::Testing
