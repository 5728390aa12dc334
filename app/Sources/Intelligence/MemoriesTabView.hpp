#pragma once

// What the assistant keeps in mind about the user: the conversation's summary and the static
// profile, each as a card when it holds something. It only shows them.

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"

namespace Platform::UI {
class ScrollView;
}

namespace Vorna {

class MemoriesTabView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::optional<std::string> summary;
    std::string staticUserMemory;
    double width = 456;
  };
  static constexpr double cardSpacing = 14;
  static constexpr double cardCornerRadius = ZelCore::Radius::roomy;

  // The memory's lines: the trimmed text split at line feeds, blank lines dropped, each kept as written.
  static std::vector<std::string> profileLines(const std::string& memory);
  static bool showsSummary(const std::optional<std::string>& summary);

  explicit MemoriesTabView(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  // The cards' titles, in order.
  const std::vector<std::string>& cardTitles() const { return titles_; }

 private:
  void rebuild();
  Props props_;
  Platform::UI::ScrollView* scroll_ = nullptr;
  std::vector<std::string> titles_;
};

}  // namespace Vorna
