#pragma once

// The tray's row for several highlighted tasks: how many are highlighted, Move (a project picker
// in a selector panel above the button) and Delete. Each action hands the current highlight to
// the task store as one undo step ("Move Tasks", "Delete Tasks"). A failure is logged and shown
// ("Error moving tasks", "Error deleting tasks"). A delete that succeeded clears the highlight:
// the ids name deleted tasks now, and a second Delete would remove them for good.

#include <string>
#include <vector>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI {
class TextLeaf;
}

namespace Vorna {

class ZelIconButton;
class ZelSelectorButton;

class HighlightEditor final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double spacing = 6;
  static constexpr double labelPadding = ZelCore::SpacingManager::medium;
  static constexpr double dividerWidth = 1.5;
  static constexpr double dividerHeight = 12;
  static constexpr double buttonHorizontalPadding = ZelCore::SpacingManager::medium;

  explicit HighlightEditor(QWidget* parent = nullptr);
  ~HighlightEditor() override;

  // "1 task selected", "3 tasks selected".
  static LocalizedStringKey countLabel(std::size_t count);

  QString label() const;
  ZelSelectorButton& moveButton() const { return *move_; }
  ZelIconButton& deleteButton() const { return *delete_; }

  static Platform::Async<void> moveHighlightedTasks(std::string projectID);
  static Platform::Async<void> deleteHighlightedTasks();

 private:
  Platform::Shared<std::vector<std::string>> highlightedTasks_;
  Platform::UI::TextLeaf* label_ = nullptr;
  ZelSelectorButton* move_ = nullptr;
  ZelIconButton* delete_ = nullptr;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
