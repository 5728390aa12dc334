#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace Platform {

// The framing of the one line a later start sends, as a pure step over the bytes as they arrive:
// never more than `maximumBytes` + 1 of them are held. Each `take` gives "wait" (no line break
// yet and still room), the line (the bytes before the first line break), or a refusal (no line
// break within the first `maximumBytes` + 1 bytes). Once it has answered, it keeps that answer and
// takes nothing more. The answer is the same however the bytes are split.
class LineFraming {
 public:
  struct Wait {
    bool operator==(const Wait&) const = default;
  };
  struct Line {
    std::string text;
    bool operator==(const Line&) const = default;
  };
  struct Refusal {
    std::size_t bytes = 0;  // how many were held when it refused
    bool operator==(const Refusal&) const = default;
  };
  using Step = std::variant<Wait, Line, Refusal>;

  explicit LineFraming(std::size_t maximumBytes) : maximumBytes_(maximumBytes) {}

  // How many more bytes it takes before it must answer: what a reader should read next.
  std::size_t room() const;
  // Takes at most room() bytes of `bytes` (the rest is not looked at) and says where it stands.
  const Step& take(std::string_view bytes);
  const Step& step() const { return step_; }
  std::size_t held() const { return held_.size(); }
  bool answered() const { return !std::holds_alternative<Wait>(step_); }

 private:
  std::size_t maximumBytes_;
  std::string held_;
  Step step_;
};

}  // namespace Platform
