/*
 * Swaps VORNA_HOME in the environment of the whole process, so overlapping instances must end in
 * reverse order.
 */
#include "platform/Shared/SharedTesting.hpp"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace Platform {

SharedTesting::TemporaryHome::TemporaryHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vorna-shared-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary VORNA_HOME");
  path_ = pattern;
  // Copied before setenv, which may invalidate getenv's pointer; left empty when the variable was
  // unset, so the destructor unsets it again.
  if (const char* home = std::getenv("VORNA_HOME")) previous_ = home;
  ::setenv("VORNA_HOME", path_.c_str(), 1);
  resetAllKeys();
}

SharedTesting::TemporaryHome::~TemporaryHome() {
  resetAllKeys();
  if (previous_) {
    ::setenv("VORNA_HOME", previous_->c_str(), 1);
  } else {
    ::unsetenv("VORNA_HOME");
  }
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace Platform
