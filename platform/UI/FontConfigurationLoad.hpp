#pragma once

// The system's font configuration, read on a thread of its own. Reading it (parsing its files and
// mapping the font caches) is most of what the first measured text costs a program; started once
// the toolkit is up, it overlaps what the program does before it builds its first window. The
// toolkit finds the configuration already loaded and keeps it: the same configuration it would
// have read itself, so the same fonts are chosen.

#include <thread>

namespace Platform::UI {

class FontConfigurationLoad {
 public:
  FontConfigurationLoad();
  // Waits for the read, as `wait` does.
  ~FontConfigurationLoad();
  FontConfigurationLoad(const FontConfigurationLoad&) = delete;
  FontConfigurationLoad& operator=(const FontConfigurationLoad&) = delete;

  // Returns once the configuration is loaded. Called before the first text is measured, so the
  // toolkit does not start a second read of its own alongside this one.
  void wait();

 private:
  std::thread reading_;
};

}  // namespace Platform::UI
