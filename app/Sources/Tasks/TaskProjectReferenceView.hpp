#pragma once

// The project line under a task's title: the symbol and title of the project the task stands in,
// or, for a completed or deleted task, stood in before. Looks the project up in "allProjects" (the
// built-in lists by their ids) and shows nothing when there is none.

#include <optional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/Models/Project.hpp"
#include "core/Sources/Models/TaskDo.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI {
class Box;
class SymbolLeaf;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class TaskProjectReferenceView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    ZelCore::TaskDo task;
  };
  static std::optional<ZelCore::Project> resolvedProject(const ZelCore::TaskDo& task,
                                                         const Platform::IdentifiedArray<ZelCore::Project>& projects);

  explicit TaskProjectReferenceView(Props props, QWidget* parent = nullptr);
  ~TaskProjectReferenceView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());
  // The project shown, if any.
  const std::optional<ZelCore::Project>& shown() const { return shown_; }

 protected:
  void textScaleChanged() override;

 private:
  void render(const Platform::UI::Transaction& tx);

  Props props_;
  std::optional<ZelCore::Project> shown_;
  Platform::Shared<Platform::IdentifiedArray<ZelCore::Project>> allProjects_;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::SymbolLeaf* icon_ = nullptr;
  Platform::UI::TextLeaf* title_ = nullptr;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
