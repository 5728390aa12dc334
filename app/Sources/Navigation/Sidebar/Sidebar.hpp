#pragma once

#include <functional>

// The sidebar: a column of icon items at the window's leading edge. From the top: Planner (always
// selected; the main column always shows the Today page), a divider, Search (shows or hides the
// floating search bar), Assistant (opens or closes the chat in the tray, through `onAssistant`),
// then at the foot New Features (while its feature offers it; opens the
// version's what's-new page), the cloud sync's state while it has something to say (the cloud
// cannot be reached and changes wait, or the kept sign-in is gone: CloudSyncStatus; opens the
// settings window), the calendar sync indicator and App Settings (opens the settings window). It never selects a page. The store given first stays for the view's lifetime.
//
// The main window mounts it in its sidebar place:
//   layout.sidebar().show(true, [] { return std::make_unique<Sidebar>(
//       Platform::makeStore<SidebarFeature>(SidebarFeature::State{})); });

#include <cstdint>
#include <optional>
#include <string>

#include "app/Sources/Data/Models/AuthState.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Navigation/Sidebar/SidebarFeature.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Slot.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Vorna {

class SidebarButton;

class Sidebar final : public ControlWidget {
  Q_OBJECT
 public:
  using Store = Platform::Store<SidebarFeature>;
  static constexpr double width = 100;
  static constexpr double itemSpacing = ZelCore::SpacingManager::medium;
  static constexpr double edgePadding = ZelCore::SpacingManager::large;
  static constexpr double extraTopPadding = 48;

  explicit Sidebar(Store store, QWidget* parent = nullptr, std::function<void()> onAssistant = {});
  ~Sidebar() override;

  SidebarButton& planner() const { return *planner_; }
  SidebarButton& search() const { return *search_; }
  SidebarButton& assistant() const { return *assistant_; }
  SidebarButton& settings() const { return *settings_; }
  // The New Features item while it is offered, else null.
  SidebarButton* newFeatures() const;
  // The cloud sync's state while it has something to say, else null.
  SidebarButton* cloudStatus() const;
  QWidget* syncIndicator() const { return syncIndicator_.currentWidget(); }

  // Opens the running version's what's-new page (when it has an address) and remembers the version.
  void openNewFeaturesPage();

  QSize sizeHint() const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void showCloudStatus(const std::string& summary, const Platform::UI::Transaction& tx);

  Platform::UI::StoreRef<SidebarFeature> store_;
  std::string appVersion_;
  SidebarButton* planner_ = nullptr;
  SidebarButton* search_ = nullptr;
  SidebarButton* assistant_ = nullptr;
  SidebarButton* settings_ = nullptr;
  Platform::UI::Slot<bool> newFeatures_{*this};
  Platform::UI::Slot<bool> syncIndicator_{*this};
  Platform::UI::Slot<bool> cloudStatus_{*this};
  Platform::Shared<std::optional<AuthState>> authState_;
  Platform::Shared<bool> cloudSync_;
  Platform::Shared<bool> cloudOffline_;
  Platform::Shared<std::uint64_t> unsentChanges_;
  Platform::Shared<bool> signInLost_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
