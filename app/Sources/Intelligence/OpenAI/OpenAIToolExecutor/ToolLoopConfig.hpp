#pragma once

#include <cstdint>

namespace Vorna {

// The limits of one answer's tool loop.
struct ToolLoopConfig {
  std::int64_t maxIterations = 8;             // requests to the service
  std::int64_t maxTotalToolCalls = 16;        // tool calls run
  double wallTimeoutSeconds = 35.0;           // after this, no further request starts
  double perToolCallTimeoutSeconds = 12.0;    // one tool call
  std::int64_t maxIdenticalToolCalls = 2;     // runs of the same name and arguments text

  bool operator==(const ToolLoopConfig&) const = default;
};

}  // namespace Vorna
