/*
 * Gathers bytes until a newline completes a line or the limit is passed; once answered, take
 * ignores further input.
 */
#include "platform/SingleInstance/LineFraming.hpp"

namespace Platform {

// The extra byte leaves space for the newline: with a maximum of 4, "abcd\n" is a line and "abcde"
// a refusal.
std::size_t LineFraming::room() const { return answered() ? 0 : maximumBytes_ + 1 - held_.size(); }

const LineFraming::Step& LineFraming::take(std::string_view bytes) {
  if (answered()) return step_;
  const auto start = held_.size();
  held_.append(bytes.substr(0, room()));
  if (const auto newline = held_.find('\n', start); newline != std::string::npos) {
    step_ = Line{held_.substr(0, newline)};
    held_.clear();
  } else if (held_.size() > maximumBytes_) {
    step_ = Refusal{held_.size()};
    held_.clear();
  }
  return step_;
}

}  // namespace Platform
