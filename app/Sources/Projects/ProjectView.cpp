/*
 * Connects a project page's store to the board widget it hosts. Data goes down by one path: a new
 * project value in the state reaches showBoard, which picks the widget and updates it. Signals go
 * up by another: changes of the watched shared values, unclaimed clicks and dropped links are sent
 * to the store as actions. The view makes no decisions about the project itself.
 */
#include "app/Sources/Projects/ProjectView.hpp"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

#include "app/Sources/Projects/AppKitProject/ProjectBoardView.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace UI = Platform::UI;
namespace {

using F = ProjectFeature;

// A link dragged in from elsewhere is only ever copied: a program that sees its drop accepted as
// a move deletes what was dragged, and the page keeps nothing of it.
template <class Event>
bool offerCopy(Event* event) {
  if (!event->mimeData()->hasUrls()) {
    event->ignore();
    return false;
  }
  // The action is changed first and then confirmed with accept(). Qt's acceptProposedAction()
  // would put back the action the source proposed, which may be a move.
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

}  // namespace

ProjectView::Store ProjectView::makeStore(const ZelCore::Project& project) {
  return Platform::makeStore<ProjectFeature>(ProjectFeature::State(project.id, project));
}

// Only make decides whether the caller's board is used. A board that has update but no make is
// replaced as a whole by the default one.
ProjectView::ProjectView(Props props, QWidget* parent)
    : QWidget(parent), boardMaker_(props.board.make ? std::move(props.board) : ProjectBoardView::place()) {
  store_.keepFirst([&] { return std::move(props.store); });
  using namespace UI::Build;
  UI::Box::make(this, vstack({.spacing = 0, .alignment = UI::Alignment::fill},
                             board_.item().maxSize(UI::infinity, UI::infinity)));
  // Without this Qt delivers no drag or drop events to the page.
  setAcceptDrops(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  host_.bind(store_, [](const F::State& s) { return s.project; },
             [this](const ZelCore::Project& project, const UI::Transaction& tx) { showBoard(project, tx); });
  // The handlers ignore the old and new values and just send an action; the feature reads what it
  // needs from its state.
  host_.onChange(store_, [](const F::State& s) { return s.selectedTask.value(); },
                 [this](const auto&, const auto&, const UI::Transaction&) { send(F::SelectedTasksChanged{}); });
  host_.onChange(store_, [](const F::State& s) { return s.allProjects.value(); },
                 [this](const auto&, const auto&, const UI::Transaction&) { send(F::UpdateProject{}, F::projectSpring); });
  host_.onChange(store_, [](const F::State& s) { return s.allSections.value(); },
                 [this](const auto&, const auto&, const UI::Transaction&) { send(F::UpdateSections{}, F::sectionSpring); });
  // The two updates are sent here as well, so the page loads without waiting for a shared list to
  // change.
  host_.onAppear([this] {
    send(F::OnAppear{});
    send(F::UpdateProject{}, F::projectSpring);
    send(F::UpdateSections{}, F::sectionSpring);
  });
}

ProjectView::~ProjectView() = default;

void ProjectView::setProps(Props props, const UI::Transaction&) {
  store_.keepFirst([&] { return std::move(props.store); });
  // Does not rebuild the board on screen. The new update can therefore be run on a widget built by
  // the previous make, and has to accept it.
  boardMaker_ = props.board.make ? std::move(props.board) : ProjectBoardView::place();
}

void ProjectView::showBoard(const ZelCore::Project& project, const UI::Transaction& tx) {
  // The project's id is the key. A renamed project keeps its widget and only gets update, while
  // another id builds a new board, which then gets update too.
  board_.show(project.id, [&]() -> std::unique_ptr<QWidget> { return boardMaker_.make ? boardMaker_.make(project) : nullptr; },
              tx);
  // There is no widget when make returned null, and update is optional.
  if (QWidget* board = board_.currentWidget(); board != nullptr && boardMaker_.update) {
    boardMaker_.update(*board, project, tx);
  }
}

void ProjectView::send(F::Action action, std::optional<Platform::Animation> animation) {
  if (store_.isPresent()) store_->send(std::move(action), animation);
}

void ProjectView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    event->accept();  // so the release comes back here
    return;
  }
  QWidget::mousePressEvent(event);
}

// One tap that no control of the board took: one finishTaskEdit.
void ProjectView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    send(F::FinishTaskEdit{}, F::tapSpring);
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

// Enter and move give the same answer, so the offer stays a copy while the pointer travels across
// the page.
void ProjectView::dragEnterEvent(QDragEnterEvent* event) { offerCopy(event); }
void ProjectView::dragMoveEvent(QDragMoveEvent* event) { offerCopy(event); }

void ProjectView::dropEvent(QDropEvent* event) {
  // A drop without a link is ignored and leaves task editing as it is.
  if (offerCopy(event)) send(F::FinishTaskEdit{}, F::sectionSpring);
}

}  // namespace Vorna
