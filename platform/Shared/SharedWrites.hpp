#pragma once

namespace Platform {

// The files of keys that coalesce their writes.
struct SharedWrites {
  // Writes every file still waiting out its delay, at once, on the calling thread (at quit).
  static void flush();
};

}  // namespace Platform
