#pragma once
// A bench's own folders, as every test has them: for the bench's lifetime VORNA_HOME, XDG_DATA_HOME
// and XDG_CONFIG_HOME point into one fresh temporary folder, so the store, the settings, the desktop
// entry and the link handler a bench (or a program it starts) writes never land in the user's home;
// VORNA_CALENDARS is unset. The folder is removed at the end unless `keep` was called.
//
// A bench with its own main makes one first thing; the others end with VORNA_BENCH_MAIN() in place of
// BENCHMARK_MAIN().

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace VornaBench {

class TemporaryHome {
 public:
  TemporaryHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorna-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("vorna bench: cannot make a temporary home");
      std::exit(EXIT_FAILURE);
    }
    path_ = pattern;
    ::setenv("VORNA_HOME", path_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (path_ / "xdg-data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (path_ / "xdg-config").c_str(), 1);
    ::unsetenv("VORNA_CALENDARS");
  }
  ~TemporaryHome() {
    if (kept_) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryHome(const TemporaryHome&) = delete;
  TemporaryHome& operator=(const TemporaryHome&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Leaves the folder for a look at what went wrong.
  void keep() { kept_ = true; }

 private:
  std::filesystem::path path_;
  bool kept_ = false;
};

}  // namespace VornaBench

// Google Benchmark's own main, inside a temporary home.
#define VORNA_BENCH_MAIN()                                                   \
  int main(int argc, char** argv) {                                          \
    const VornaBench::TemporaryHome home;                                    \
    ::benchmark::Initialize(&argc, argv);                                    \
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;      \
    ::benchmark::RunSpecifiedBenchmarks();                                   \
    ::benchmark::Shutdown();                                                 \
    return 0;                                                                \
  }                                                                          \
  static_assert(true, "a semicolon follows")
