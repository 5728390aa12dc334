#pragma once

// The Today page's left pane: a header naming the list shown (its button opens and closes the
// project selector), and below it the Today lists, one project's page or the selector board. The
// pane keeps its own selection in step with the sidebar's "selectedPage" both ways, falls back to
// the Today lists when the project it shows is deleted, tells the Today store when it appears and
// when the selected task changes under the Today lists, and reports a click that no control took.
//
// Under the selector the header offers Create (a new project or area); over a project of the
// user's own it offers Edit Project. What is picked, edited or made is handed to the tray through
// "selectedProject" and "selectedArea", clearing the selections it takes the place of.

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
class ZelSelectorButton;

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
  ZelSelectorButton& createButton() const { return *create_; }
  bool showsEditButton() const;
  bool showsCreateButton() const;
  QWidget* content() const { return content_.currentWidget(); }
  // The title shown in the header.
  std::string shownTitle() const;

  // A card picked on the board: the Today lists for Today, else that list's page.
  void selectBoardProject(const ZelCore::Project& project);
  // The area editor for an area the workspace holds, in place of every other selection; the
  // selector stays open. An unknown id changes nothing.
  void editArea(const std::string& areaID);
  // The project editor for the project, in place of an area's; the task selection stays.
  void editProject(const std::string& projectID);
  void clearSelections();
  // Store a new project (then select and show it) or a new area (then select it); a failure shows
  // its warning and changes nothing. Both return at once.
  void createProject();
  void createArea();

 protected:
  void showEvent(QShowEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void setSelection(TodayPaneSelection next, const Platform::UI::Transaction& tx);
  void render(const Platform::UI::Transaction& tx);
  void verifyShownProject(std::string id);
  bool showsTodayLists() const;
  std::unique_ptr<QWidget> makeContent(const std::string& key);
  std::unique_ptr<QWidget> creationPanel();
  void renderSelector(const Platform::UI::Transaction& tx);

  Props props_;
  Platform::Shared<Panel> selectedPage_;
  TodayPaneSelection selection_;
  bool appeared_ = false;
  ZelIconButton* title_ = nullptr;
  ZelIconButton* edit_ = nullptr;
  ZelSelectorButton* create_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::Slot<std::string> content_{*this};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
