/*
 * Connects the shared projects, sections and tasks to the board widget. A change to one of them,
 * to the show/hide state or to the props leads to render, which reads all the values afresh,
 * builds the sections and hands them to the board with the project header. The board reports a
 * press on the show/hide row through a callback that changes the state, and the rebuild follows
 * from that change.
 */
#include "app/Sources/Projects/AppKitProject/ProjectBoardView.hpp"

#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Projects/AppKitProject/ProjectBoardSections.hpp"
#include "app/Sources/Projects/AppKitProject/TaskBoardViewController.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace UI = Platform::UI;
namespace PBS = ProjectBoardSections;

ProjectBoardView::ProjectBoardView(Props props, QWidget* parent)
    : QWidget(parent),
      props_(std::move(props)),
      allProjects_(SharedKeys::allProjects),
      allSections_(SharedKeys::allSections),
      allTasks_(SharedKeys::allTasks) {
  using namespace UI::Build;
  // board_ is null until this layout is built, so this has to come before the first use of board_
  // below.
  UI::Box::make(this, vstack({.spacing = 0, .alignment = UI::Alignment::fill}, control(board_).maxSize(UI::infinity, UI::infinity)));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Flipping the state is enough: the binding on showingCompleted_ below calls render.
  board_->onToggleCompleted = [this] { showingCompleted_.set(!showingCompleted_.state()); };
  const auto rebuild = [this](const auto&, const UI::Transaction& tx) { render(tx); };
  host_.bind(allProjects_, [](const auto& v) { return v; }, rebuild);
  host_.bind(allSections_, [](const auto& v) { return v; }, rebuild);
  host_.bind(allTasks_, [](const auto& v) { return v; }, rebuild);
  host_.bind(showingCompleted_, [](bool v) { return v; }, rebuild);
}

ProjectBoardView::~ProjectBoardView() = default;

void ProjectBoardView::setProps(Props props, const UI::Transaction& tx) {
  // Compared by value, so being handed an equal project again does not rebuild the sections.
  const bool same = props.projectID == props_.projectID && props.project == props_.project &&
                    props.tagsString == props_.tagsString && props.filterTagIDs == props_.filterTagIDs;
  props_ = std::move(props);
  if (!same) render(tx);
}

void ProjectBoardView::render(const UI::Transaction& tx) {
  const auto projects = allProjects_.value();
  const auto sections = allSections_.value();
  const auto tasks = allTasks_.value();
  const bool archive = props_.projectID == PBS::completedPage || props_.projectID == PBS::deletedPage;
  setObjectName(QString::fromStdString("project-board-" + props_.projectID));
  setAccessibleName(QString::fromStdString(props_.project.title));
  board_->setObjectName(objectName());
  // The date is read at each render, so the week and month groups move on at the next render and
  // not at midnight by themselves.
  board_->setProps({PBS::buildSections({props_.projectID, projects, sections, tasks, props_.filterTagIDs, showingCompleted_.state()},
                                       PBS::Clock::current()),
                    ProjectHeaderModel{props_.project, props_.tagsString}, !archive},
                   tx);
  board_->applyFontFactorIfNeeded();
}

ProjectView::Board ProjectBoardView::place() {
  return {.make = [](const ZelCore::Project& project) -> std::unique_ptr<QWidget> {
            return std::make_unique<ProjectBoardView>(Props{.projectID = project.id, .project = project});
          },
          .update = [](QWidget& board, const ZelCore::Project& project, const UI::Transaction& tx) {
            // The board comes back as a plain QWidget, and one of another type is left alone.
            if (auto* view = qobject_cast<ProjectBoardView*>(&board)) {
              // Tag line and tag filter stay at their defaults here, so boards made through place
              // show neither. The show/hide state belongs to the view and survives the update.
              auto props = Props{.projectID = project.id, .project = project};
              view->setProps(std::move(props), tx);
            }
          }};
}

}  // namespace Vorna
