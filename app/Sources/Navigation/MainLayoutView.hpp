#pragma once

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Navigation/AppFeature.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/Slot.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI {
class Box;
}

namespace Vorna {

class MacTrayView;
class SearchOverlay;

// The working layout: the sidebar strip and the detail column side by side, the tray's layer over
// both, and the search overlay with a new search bar over everything while "showSearchBar" is set.
// The sidebar, the detail column's content and the tray are made with the layout.
class MainLayoutView final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double sidebarWidth = 100;
  static constexpr double detailColumnMinimumWidth = 400;

  struct Props {
    Platform::Store<AppFeature> store;
  };
  explicit MainLayoutView(Props props, QWidget* parent = nullptr);
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  Platform::UI::Slot<bool>& sidebar() { return sidebar_; }
  Platform::UI::Slot<bool>& detailContent() { return detailContent_; }
  MacTrayView* tray() const { return tray_; }
  SearchOverlay* searchOverlay() const { return search_; }
  bool isSearchShown() const;
  QRectF sidebarFrame() const;
  QRectF detailColumnFrame() const;

 private:
  void closeSearch() const;

  Props props_;
  Platform::UI::StoreRef<AppFeature> store_;
  Platform::UI::Slot<bool> sidebar_{*this};
  Platform::UI::Slot<bool> detailContent_{*this};
  MacTrayView* tray_ = nullptr;
  SearchOverlay* search_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
