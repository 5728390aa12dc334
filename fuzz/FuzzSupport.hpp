#pragma once

// What every fuzz target shares: the input as text, the check of a reader's promise, which aborts
// (a fault for libFuzzer and a failed replay) with what was broken, and a private data folder.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace Vorna::Fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size);
}

// Targets that read several kinds of input let the first byte pick the reader of the rest.
using Reader = void (*)(std::string_view);
template <std::size_t count>
void readWithPicked(const std::uint8_t* data, std::size_t size, const Reader (&readers)[count]) {
  std::string_view input = text(data, size);
  if (input.empty()) return;
  const Reader reader = readers[static_cast<std::uint8_t>(input[0]) % count];
  input.remove_prefix(1);
  reader(input);
}

[[noreturn]] inline void broken(const char* promise) {
  std::fprintf(stderr, "fuzz: broken promise: %s\n", promise);
  std::abort();
}

inline void check(bool kept, const char* promise) {
  if (!kept) broken(promise);
}

// The input's first line and the rest after it; all of it is the rest when there is no line break.
struct Split {
  std::string_view first;
  std::string_view rest;
};
inline Split splitFirstLine(std::string_view input) {
  const auto newline = input.find('\n');
  if (newline == std::string_view::npos) return {{}, input};
  return {input.substr(0, newline), input.substr(newline + 1)};
}

// Puts an input where a reader finds it. A plain write: the program's atomic one waits for the
// disk on every input, which would make the set-up, not the reader, what a run measures.
inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) broken("an input can be written to its file");
}

// A fresh folder below the temporary one, made VORNA_HOME (so every path the program derives
// from it, logs included, lands there) and removed at exit. Logging is cut to faults unless
// VORNA_LOG_LEVEL says otherwise: a reader that logs each refusal would otherwise spend the run
// writing. Call it from LLVMFuzzerInitialize, before anything logs.
inline const std::filesystem::path& privateHome() {
  static const std::filesystem::path home = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorna-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) broken("a temporary folder can be made");
    ::setenv("VORNA_HOME", pattern.c_str(), 1);
    ::setenv("VORNA_LOG_LEVEL", "fault", 0);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(home, ignored);
    });
    return std::filesystem::path(pattern);
  }();
  return home;
}

}  // namespace Vorna::Fuzz
