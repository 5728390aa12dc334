#pragma once

// The page of one project: the project's task board, and nothing drawn of its own. The view runs
// the page's store: when it comes on screen it sends onAppear, updateProject and updateSections;
// it reloads the project when "allProjects" changes, rebuilds the sections when "allSections"
// changes, opens the page's editor for a new "selectedTask", and ends task editing on a click
// that no control of the board takes and after a dropped link (offered as a copy, never a move,
// so the program it came from keeps it).
//
// The board comes from the page's creator through `board` (the project board when none is given):
// the view makes it once per project and hands it every new value of the project.
//
//   auto page = std::make_unique<ProjectView>(ProjectView::Props{
//       .store = ProjectView::makeStore(project), .board = {.make = ..., .update = ...}});

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "app/Sources/Projects/ProjectFeature/ProjectFeature.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/Slot.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Vorna {

class ProjectView final : public QWidget {
  Q_OBJECT
 public:
  using Store = Platform::Store<ProjectFeature>;
  // The place of the project's task board.
  struct Board {
    std::function<std::unique_ptr<QWidget>(const ZelCore::Project&)> make;
    std::function<void(QWidget&, const ZelCore::Project&, const Platform::UI::Transaction&)> update;
  };
  struct Props {
    Store store;
    Board board;
  };

  // The page's store for a project: its page id is the project's id.
  static Store makeStore(const ZelCore::Project& project);

  explicit ProjectView(Props props, QWidget* parent = nullptr);
  ~ProjectView() override;
  // The store given first stays; a new board maker is used from the next project on.
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  QWidget* board() const { return board_.currentWidget(); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void showBoard(const ZelCore::Project& project, const Platform::UI::Transaction& tx);
  void send(ProjectFeature::Action action, std::optional<Platform::Animation> animation = std::nullopt);

  Platform::UI::StoreRef<ProjectFeature> store_;
  Board boardMaker_;
  Platform::UI::Slot<std::string> board_{*this, Platform::UI::Transition::opacity()};
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
