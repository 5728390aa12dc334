#pragma once

// Four suggested prompts drawn at random from a fixed catalogue of fifteen, shown as chips in a
// row that scrolls sideways. A tap hands the prompt on; nothing is sent. Each new bar draws anew.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Intelligence/ParsedMessageContent.hpp"

namespace Vorna {

class ActionsChips;

class QuickActionsBar final : public ControlWidget {
  Q_OBJECT
 public:
  struct QuickAction {
    std::string_view title;
    std::string_view prompt;
  };
  static const std::array<QuickAction, 15> allActions;
  static constexpr std::size_t shown = 4;

  struct Props {
    std::function<void(const std::string&)> onTap;
    std::optional<std::uint64_t> seed;  // tests draw a known set; none: the system's random source
  };

  // Four distinct entries of the catalogue, uniformly shuffled by `generator`.
  static std::vector<ParsedMessageContent::Action> draw(std::mt19937_64& generator);

  explicit QuickActionsBar(Props props, QWidget* parent = nullptr);
  const std::vector<ParsedMessageContent::Action>& visibleActions() const { return visibleActions_; }
  ActionsChips& chips() const { return *chips_; }

 private:
  Props props_;
  std::vector<ParsedMessageContent::Action> visibleActions_;
  ActionsChips* chips_ = nullptr;
};

}  // namespace Vorna
