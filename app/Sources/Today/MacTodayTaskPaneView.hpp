#pragma once

// The Today page's left pane: a header naming the list shown (its button opens and closes the
// project selector), and below it the Today lists or one project's page. The pane keeps its own
// selection in step with the sidebar's "selectedPage" both ways, falls back to the Today lists
// when the project it shows is deleted, tells the Today store when it appears and when the
// selected task changes under the Today lists, and reports a click that no control took.

#include <functional>
#include <string>

#include "app/Sources/Data/Models/Panel.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Today/TodayFeature.hpp"
#include "app/Sources/Today/TodayPaneSelection.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Slot.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Vorna {

class ZelIconButton;

class MacTodayTaskPaneView final : public ControlWidget {
  Q_OBJECT
 public:
  using Store = Platform::StoreOf<TodayFeature::State, TodayFeature::Action>;
  struct Props {
    Store store;
    std::function<void()> onBackgroundTap;
  };
  explicit MacTodayTaskPaneView(Props props, QWidget* parent = nullptr);
  ~MacTodayTaskPaneView() override;

  const TodayPaneSelection& selection() const { return selection_; }
  ZelIconButton& titleButton() const { return *title_; }
  ZelIconButton& editButton() const { return *edit_; }
  bool showsEditButton() const;
  QWidget* content() const { return content_.currentWidget(); }
  // The title shown in the header.
  std::string shownTitle() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void setSelection(TodayPaneSelection next, const Platform::UI::Transaction& tx);
  void render(const Platform::UI::Transaction& tx);
  void verifyShownProject(std::string id);
  bool showsTodayLists() const;

  Props props_;
  Platform::Shared<Panel> selectedPage_;
  TodayPaneSelection selection_;
  bool appeared_ = false;
  ZelIconButton* title_ = nullptr;
  ZelIconButton* edit_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::Slot<std::string> content_{*this};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
