#pragma once

#include <memory>

#include "app/Sources/Data/Models/AuthState.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Navigation/AppFeature.hpp"
#include "platform/Concurrency/NotificationCenter.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Slot.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform {
class UndoManager;
}

namespace Vorna {

class CustomWarning;

// The main window's content: onboarding until "finishedOnboarding" is set, then the working
// layout, with the warning banner over both. It tells the root feature when it appears and
// disappears and when the scene phase changes, hands the window's undo manager to the store actor
// on every appearance, and, on the working layout, reloads the shared tasks and projects after
// every undo and redo and lets links through once the first local load is done.
class ContentView final : public ControlWidget {
  Q_OBJECT
 public:
  enum class Branch { onboarding, working };
  struct Props {
    Platform::Store<AppFeature> store;
    std::shared_ptr<Platform::UndoManager> undoManager;
  };
  explicit ContentView(Props props, QWidget* parent = nullptr);
  ~ContentView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  // A change of the scene phase: reported, and an activation counts as an appearance too.
  void handleScenePhase(ScenePhase phase);

  Branch branch() const { return *gate_.id(); }
  QWidget* gatedContent() const { return gate_.currentWidget(); }
  CustomWarning* warningOverlay() const { return warning_.get(); }

 private:
  std::unique_ptr<QWidget> makeBranch(Branch branch);
  void appeared();
  void reloadAfterUndo() const;
  void letLinksThroughWhenReady();

  Props props_;
  Platform::UI::StoreRef<AppFeature> store_;
  Platform::Shared<bool> finishedSwiftDataSync_;
  Platform::Shared<std::optional<AuthState>> authState_;
  Platform::UI::Slot<Branch> gate_{*this};
  std::unique_ptr<CustomWarning> warning_;
  Platform::NotificationCenter::Observation undone_;
  Platform::NotificationCenter::Observation redone_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
