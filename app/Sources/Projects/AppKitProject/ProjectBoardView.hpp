#pragma once

// The board of one page: a project (the inbox included), or the completed or recently deleted list
// (project ids "completed" and "deleted"), whose sections are date-grouped timelines and on which
// nothing drags. It builds the sections from "allProjects", "allSections" and "allTasks" whenever
// one of them, the page or the show/hide state changes, and hands them to its board with the
// project header. The board's accessible name is the project's title; its object name is
// "project-board-<id>".
//
//   auto board = std::make_unique<ProjectBoardView>(ProjectBoardView::Props{.projectID = p.id, .project = p});

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "app/Sources/Projects/ProjectView.hpp"
#include "core/Sources/Models/Project.hpp"
#include "platform/Shared/IdentifiedArray.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Vorna {

class TaskBoardViewController;

class ProjectBoardView final : public QWidget {
  Q_OBJECT
 public:
  struct Props {
    std::string projectID;
    ZelCore::Project project = ZelCore::Project::makeBaseProject("inbox");
    std::optional<std::string> tagsString;
    std::vector<std::string> filterTagIDs;
  };

  explicit ProjectBoardView(Props props, QWidget* parent = nullptr);
  ~ProjectBoardView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  TaskBoardViewController& board() const { return *board_; }
  bool isShowingCompletedTasks() const { return showingCompleted_.state(); }

  // The project page's board place: one board per project, handed every new value of it.
  static ProjectView::Board place();

 private:
  void render(const Platform::UI::Transaction& tx);

  Props props_;
  Platform::UI::State<bool> showingCompleted_{false};
  Platform::Shared<Platform::IdentifiedArray<ZelCore::Project>> allProjects_;
  Platform::Shared<Platform::IdentifiedArray<ZelCore::ProjectSection>> allSections_;
  Platform::Shared<Platform::IdentifiedArray<ZelCore::TaskDo>> allTasks_;
  TaskBoardViewController* board_ = nullptr;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
