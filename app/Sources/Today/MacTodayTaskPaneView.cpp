/*
 * Runs the pane that shows today's lists, one project, or a board for choosing between them, under
 * a header with a title button and the create and edit buttons. selection_ is the record of what
 * is shown: setSelection changes it, writes the shared page when the rules ask for it, and calls
 * render, which derives the title, the buttons and a content key from it. Changes of the page and
 * of the projects lead back into the same steps. The coroutines that touch the pane after an await
 * hold a copy of alive_ and test it first.
 */
#include "app/Sources/Today/MacTodayTaskPaneView.hpp"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

#include "app/Sources/AllProjects/AllProjectsProjectOrderPersistence.hpp"
#include "app/Sources/AllProjects/MacAllProjectsCreationSelectorContent.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Components/ZelSelectorButton.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Data/Models/WarningHelper.hpp"
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ProjectDatabase.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/DesignSystem/ZelIcon.hpp"
#include "app/Sources/Projects/ProjectView.hpp"
#include "app/Sources/Today/DayTasksView.hpp"
#include "app/Sources/Today/TodayPaneRules.hpp"
#include "app/Sources/Today/TodayProjectSelectorView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/Executors.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/ScrollView.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
namespace Rules = TodayPaneRules;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double headerVertical = 12;
constexpr double starSide = 16;
// The selector starts at 98 % of its size: 500 wide, it begins at 490.
constexpr double selectorEntryScale = 0.98;
// Every change of what the pane shows moves with the design system's quick spring.
constexpr Platform::Animation paneSpring = DesignAnimation::hoverSpring;

const Platform::Logger& logger() {
  static const Platform::Logger log{"MacTodayTaskPaneView"};
  return log;
}

// The selector grows in from a little smaller while it fades in, and fades out.
UI::Transition selectorTransition() {
  return UI::Transition::asymmetric(UI::Transition::scale(selectorEntryScale).combined(UI::Transition::opacity()),
                                    UI::Transition::opacity());
}

// The selections a newly made or edited item takes the place of.
void clearOtherSelections() {
  Platform::Shared(SharedKeys::draftEvent).set(std::nullopt);
  Platform::Shared(SharedKeys::selectedEvents).set({});
  Platform::Shared(SharedKeys::selectedTask).set(std::nullopt);
}

ZelIconButton::Props createLook() {
  // The action does nothing: these props carry the look, and the panel comes from the
  // selectorContent given beside them in the constructor.
  return {.alignment = ControlAlignment::top,
          .buttonLayout = IconButtonLayout::iconOnly,
          .buttonStyle = IconButtonStyle::normal,
          .description = LocalizedStringKey("Create a new project or area"),
          .icon = "plus",
          .systemIcon = true,
          .title = "Create",
          .isHoverEnabled = true,
          .action = [] {}};
}

// The title button's label: the list's icon, its title and the chevron of the selector.
ZelIconButton::CustomView titleLabel(const ZelCore::Project& project, bool isToday, bool selectorOpen,
                                     const QWidget* owner) {
  // Everything is measured here, once, and the painter below copies the results, so a new title or
  // an opened selector shows only after render has made a new label.
  const QFont titleFont = customFont(TextStyle::title3);
  const QFont iconFont = customFont(TextStyle::headline, FontWeight::medium);
  const double iconSide = isToday ? starSide : QFontMetricsF(iconFont).height();
  const double chevronSide = QFontMetricsF(customFont(TextStyle::callout, FontWeight::semibold)).height();
  const QString title = QString::fromStdString(project.title);
  const double titleWidth = QFontMetricsF(titleFont).horizontalAdvance(title);
  // These are the same parts, in the same order, that paint lays out from the left; a change to
  // one needs the other, or the chevron leaves the label.
  const double width = iconSide + ZelCore::SpacingManager::defaultSpacing + titleWidth + ZelCore::SpacingManager::defaultSpacing + chevronSide;
  // Resolved as it is drawn, so a live switch of the desktop's scheme repaints it in the new one.
  const ZelCore::ThemedColor iconColor =
      isToday ? DC::yellow() : ZelCore::ThemedColor::same(ZelCore::Color::fromHex(project.color));
  // The label can be held by the button for longer than this call. A QPointer turns null when the
  // pane is destroyed, where a plain pointer would dangle.
  const QPointer<const QWidget> drawnIn(owner);
  const std::string icon = isToday ? "star.fill" : project.icon;
  const std::string chevron = selectorOpen ? "chevron.up" : "chevron.down";
  const double height = std::max({iconSide, QFontMetricsF(titleFont).height(), chevronSide});
  return {.width = width,
          .height = height,
          .paint = [=](QPainter& painter, const QRectF& rect, const QColor&) {
            const ZelCore::Appearance appearance = Theme::appearanceOf(drawnIn.data());
            const QColor chevronColor = Theme::resolve(DC::lightGray(), appearance);
            const double cy = rect.center().y();
            ZelIcon::paint(painter, icon, QRectF(rect.left(), cy - iconSide / 2, iconSide, iconSide),
                           Theme::resolve(iconColor, appearance));
            painter.setFont(titleFont);
            painter.setPen(Theme::resolve(DC::neutral(), appearance));
            const double titleX = rect.left() + iconSide + ZelCore::SpacingManager::defaultSpacing;
            // drawText clips to its rectangle, so one extra pixel leaves room for a last glyph
            // that reaches past the measured advance. The chevron is still placed by titleWidth
            // alone.
            painter.drawText(QRectF(titleX, rect.top(), titleWidth + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                             title);
            ZelIcon::paint(painter, chevron,
                           QRectF(titleX + titleWidth + ZelCore::SpacingManager::defaultSpacing, cy - chevronSide / 2, chevronSide, chevronSide),
                           chevronColor);
          }};
}

// What the board shows from the workspace, and where its picks and edit requests go.
TodayProjectSelectorView::Props selectorProps(MacTodayTaskPaneView& pane, const TodayFeature::State& state) {
  using Persistence = AllProjectsProjectOrderPersistence;
  // The callbacks hold the pane by reference, so these props must not outlive it. The marked
  // project comes from the selection kept in previous, because the current one is the selector
  // itself.
  return {.sections = Persistence::boardSections(state.allAreas.value(), state.allProjects.value()),
          .selectedProjectID = Rules::boardSelectedProjectID(pane.selection().previous),
          .onProjectSelected = [&pane](const ZelCore::Project& project) { pane.selectBoardProject(project); },
          .onRequestEditArea = [&pane](const std::string& id) { pane.editArea(id); }};
}

std::string contentKey(const TodayPaneSelection& selection, const Platform::IdentifiedArray<ZelCore::Project>& projects) {
  if (selection.kind == TodayPaneSelection::Kind::selector) return "selector";
  // The project must still be in the list. With p1 listed the key is "project:p1"; once p1 is gone
  // it is "today", though the selection still names p1.
  if (selection.kind == TodayPaneSelection::Kind::project && Rules::projectForID(selection.projectID, projects)) {
    return "project:" + selection.projectID;
  }
  return "today";
}
}  // namespace

MacTodayTaskPaneView::MacTodayTaskPaneView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)), selectedPage_(SharedKeys::selectedPage) {
  using namespace UI::Build;
  // The create and edit buttons start hidden, and render shows them through the keys given here,
  // so the strings must match those in render.
  box_ = UI::Box::make(
      this, vstack({.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::fill},
                   hstack({.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::center},
                          control(title_, ZelIconButton::Props{.alignment = ControlAlignment::top, .title = "Project Selection"}),
                          spacer(0),
                          control(create_, ZelSelectorButton::Props{.button = createLook(),
                                                                  .selectorContent = [this] { return creationPanel(); }})
                              .key("create")
                              .hidden(),
                          control(edit_, ZelIconButton::Props{.alignment = ControlAlignment::bottom,
                                                              .icon = "ellipsis",
                                                              .title = "Edit Project"})
                              .key("edit")
                              .hidden())
                       .padding(UI::Edges::vertical, headerVertical)
                       .padding(UI::Edges::horizontal, ZelCore::SpacingManager::defaultPadding),
                   content_.item().maxSize(UI::infinity, UI::infinity)));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  host_.onChange(selectedPage_, [](const Panel& page) { return page; },
                 [this](const Panel&, const Panel& page, const UI::Transaction&) {
                   // Before the first show the page needs no following, since showEvent reads its
                   // value at that time.
                   if (!appeared_) return;
                   setSelection(Rules::afterPageChange(selection_, page), UI::Transaction{paneSpring});
                 });
  host_.onChange(props_.store, [](const TodayFeature::State& s) { return s.allProjects.value(); },
                 [this](const auto&, const Platform::IdentifiedArray<ZelCore::Project>& projects, const UI::Transaction& tx) {
                   // The check is started and the render follows at once. Until the store answers,
                   // a missing project shows as today's lists, and since selection_ is unchanged,
                   // its return to the list brings it back.
                   if (auto id = Rules::projectToVerify(selection_, projects)) verifyShownProject(*id);
                   render(tx);
                 });
  // Areas appear only on the board, so an open selector is refreshed and the rest of the pane is
  // left alone.
  host_.onChange(props_.store, [](const TodayFeature::State& s) { return s.allAreas.value(); },
                 [this](const auto&, const auto&, const UI::Transaction& tx) { renderSelector(tx); });
  host_.onChange(props_.store, [](const TodayFeature::State& s) { return s.selectedTask.value(); },
                 [this](const auto&, const auto&, const UI::Transaction&) {
                   if (showsTodayLists()) props_.store.send(TodayFeature::OnSelectedTasksChange{}, paneSpring);
                 });
  render(UI::Transaction::none());
}

// The flag is shared with running coroutines, which see false after this and leave the pane alone.
MacTodayTaskPaneView::~MacTodayTaskPaneView() { *alive_ = false; }

bool MacTodayTaskPaneView::showsEditButton() const { return Rules::editableProjectID(selection_).has_value(); }

bool MacTodayTaskPaneView::showsCreateButton() const { return selection_.kind == TodayPaneSelection::Kind::selector; }

bool MacTodayTaskPaneView::showsTodayLists() const {
  // Asks the content key and not the selection's kind, so a selected project missing from the list
  // counts as today's lists, just as it does on screen.
  return contentKey(selection_, props_.store.state().allProjects.value()) == "today";
}

std::string MacTodayTaskPaneView::shownTitle() const {
  return Rules::shownProject(selection_, props_.store.state().allProjects.value()).title;
}

void MacTodayTaskPaneView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  // Qt sends a show event each time the widget is shown again, but the page is applied only once:
  // later it could undo what the user has since chosen.
  if (appeared_) return;
  // Set before setSelection, which may write the page, whose observer ignores changes until this
  // is true.
  appeared_ = true;
  setSelection(Rules::selectionForPage(selectedPage_.value()), UI::Transaction::none());
  props_.store.send(TodayFeature::OnAppear{});
}

void MacTodayTaskPaneView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && props_.onBackgroundTap) props_.onBackgroundTap();
  ControlWidget::mouseReleaseEvent(event);
}

void MacTodayTaskPaneView::setSelection(TodayPaneSelection next, const UI::Transaction& tx) {
  const TodayPaneSelection before = selection_;
  selection_ = std::move(next);
  // selection_ is already the new one here, because the write can reach the page observer, which
  // works out its next selection from it.
  if (auto page = Rules::pageToWrite(before, selection_, selectedPage_.value())) selectedPage_.set(*page);
  render(tx);
}

void MacTodayTaskPaneView::verifyShownProject(std::string id) {
  // A project missing from "allProjects" may only be in the middle of a reload: the store decides.
  auto check = [](std::string projectID) -> Platform::Async<std::optional<ZelCore::Project>> {
    const DataManager stores = Platform::Dependency<DataManagerKey>{}();
    auto fetching = stores.projectDB->fetchProject(std::move(projectID));
    co_return co_await std::move(fetching);
  };
  auto apply = [this, alive = alive_, check, id]() -> Platform::Async<void> {
    std::optional<ZelCore::Project> stored;
    try {
      auto fetching = check(id);
      stored = co_await std::move(fetching);
    } catch (const std::exception&) {
      co_return;  // unknown: keep showing it
    }
    // The flag comes first: after the await the pane may be gone, and selection_ may be read only
    // if it is not. A project found in the store was merely missing for a moment, and the
    // selection stays.
    if (!*alive || stored) co_return;
    // The user may have moved on during the await. If p1 was checked and p2 has been chosen since,
    // the answer no longer matters.
    if (Rules::baseSelection(selection_).projectID != id) co_return;
    setSelection(TodayPaneSelection::today(), UI::Transaction::none());
  };
  Platform::spawn(Platform::MainActor::executor(), std::move(apply));
}

void MacTodayTaskPaneView::render(const UI::Transaction& tx) {
  const auto projects = props_.store.state().allProjects.value();
  const ZelCore::Project shown = Rules::shownProject(selection_, projects);
  const bool isToday = shown.id == AllProjectsProjectOrderPersistence::todayID;
  const bool selectorOpen = selection_.kind == TodayPaneSelection::Kind::selector;
  // Starting from the current props keeps what the constructor set, such as the alignment and the
  // title, and replaces only the label, the selected state and the action.
  ZelIconButton::Props titleProps = title_->props();
  titleProps.customView = titleLabel(shown, isToday, selectorOpen, this);
  titleProps.isSelected = selectorOpen;
  // selection_ is read when the button is pressed, not now, so the toggle acts on the state of
  // that moment.
  titleProps.action = [this] { setSelection(Rules::toggleSelector(selection_), UI::Transaction{paneSpring}); };
  title_->setProps(std::move(titleProps), tx);
  title_->setAccessibleName(QString::fromStdString(shown.title));

  const std::optional<std::string> editable = Rules::editableProjectID(selection_);
  if (editable) {
    ZelIconButton::Props editProps = edit_->props();
    // The id is copied into the action, so it stays valid after editable goes out of scope; a
    // render for another project replaces the action.
    editProps.action = [this, id = *editable] { editProject(id); };
    edit_->setProps(std::move(editProps), tx);
  }
  box_->item("edit")->setShown(editable.has_value(), tx);

  box_->item("create")->setShown(selectorOpen, tx);

  const std::string key = contentKey(selection_, projects);
  const auto make = [&] { return makeContent(key); };
  if (selectorOpen) {
    // A selector just made already holds the board's sections; one kept gets the latest.
    const int made = content_.made();
    content_.show(key, make, tx, selectorTransition());
    if (content_.made() == made) renderSelector(tx);
  } else {
    content_.show(key, make, tx);
  }
}

std::unique_ptr<QWidget> MacTodayTaskPaneView::creationPanel() {
  return std::make_unique<MacAllProjectsCreationSelectorContent>(MacAllProjectsCreationSelectorContent::Props{
      .createProjectAction = [this] { createProject(); }, .createAreaAction = [this] { createArea(); }});
}

std::unique_ptr<QWidget> MacTodayTaskPaneView::makeContent(const std::string& key) {
  if (key == "today") {
    auto scroll = std::make_unique<UI::ScrollView>();
    // The default props choose the today context with previous days included.
    scroll->setContent(std::make_unique<DayTasksView>(DayTasksView::Props{}));
    return scroll;
  }
  if (key == "selector") return std::make_unique<TodayProjectSelectorView>(selectorProps(*this, props_.store.state()));
  // Only the project key is left, and contentKey gives it only when this lookup succeeds on the
  // same selection and state. Calling makeContent with a key from elsewhere could leave the
  // optional empty at the dereference.
  const auto project = Rules::projectForID(selection_.projectID, props_.store.state().allProjects.value());
  return std::make_unique<ProjectView>(ProjectView::Props{.store = ProjectView::makeStore(*project), .board = {}});
}

void MacTodayTaskPaneView::renderSelector(const UI::Transaction& tx) {
  if (selection_.kind != TodayPaneSelection::Kind::selector) return;
  if (auto* selector = content_.current<TodayProjectSelectorView>()) {
    selector->setProps(selectorProps(*this, props_.store.state()), tx);
  }
}

// --- what the selector and the header buttons do ------------------------------------------------

void MacTodayTaskPaneView::selectBoardProject(const ZelCore::Project& project) {
  setSelection(Rules::selectBoardProject(project), UI::Transaction{paneSpring});
}

void MacTodayTaskPaneView::editArea(const std::string& areaID) {
  // An id the store no longer lists leaves every selection as it was.
  if (!props_.store.state().allAreas.value().contains(areaID)) return;
  clearSelections();
  Platform::Shared(SharedKeys::selectedProject).set(std::nullopt);
  Platform::Shared(SharedKeys::selectedArea).set(areaID);
}

void MacTodayTaskPaneView::editProject(const std::string& projectID) {
  // The area is cleared before the project is set, so the two are not both selected in between.
  Platform::Shared(SharedKeys::selectedArea).set(std::nullopt);
  Platform::Shared(SharedKeys::selectedProject).set(projectID);
}

void MacTodayTaskPaneView::clearSelections() { clearOtherSelections(); }

void MacTodayTaskPaneView::createProject() {
  // Every awaited call is made into a named local first: g++ 12 mishandles temporaries inside a
  // co_await expression.
  auto add = [](MacTodayTaskPaneView* pane, std::shared_ptr<bool> alive, DataManager stores,
                ZelCore::Project project) -> Platform::Async<void> {
    // Copied now, because project is moved into the store call and the id is needed after the
    // await.
    const std::string id = project.id;
    try {
      auto adding = stores.projectDB->addProject(std::move(project));
      co_await std::move(adding);
    } catch (const Platform::CancellationError&) {
      // Passed on before the general handler can turn it into an error message; handlers are tried
      // in order.
      throw;
    } catch (const std::exception& error) {
      logger().error("Error creating project: {}", Platform::priv(std::string(error.what())));
      WarningHelper::showError(error, "Error creating project");
      co_return;
    }
    // These selections are shared and do not need the pane, so they are set even if it has been
    // destroyed; only the call on the pane depends on the flag.
    clearOtherSelections();
    Platform::Shared(SharedKeys::selectedArea).set(std::nullopt);
    Platform::Shared(SharedKeys::selectedProject).set(id);
    if (*alive) pane->setSelection(TodayPaneSelection::project(id), UI::Transaction{paneSpring});
  };
  ZelCore::Project project = Rules::newProject(Platform::Dependency<Platform::UUIDKey>{}()().uuidString());
  // The lambda captures nothing and gets its values as parameters: those are moved or copied into
  // the coroutine's frame, while captures would die with add when createProject returns.
  Platform::spawn(Platform::MainActor::executor(),
                  add(this, alive_, Platform::Dependency<DataManagerKey>{}(), std::move(project)));
}

void MacTodayTaskPaneView::createArea() {
  // Takes no pane and no flag, because only shared selections are written after the await; the
  // pane's own selection is not changed here.
  auto add = [](DataManager stores, ZelCore::Area area) -> Platform::Async<void> {
    const std::string id = area.id;
    try {
      auto adding = stores.areaDB->addArea(std::move(area));
      co_await std::move(adding);
    } catch (const Platform::CancellationError&) {
      throw;
    } catch (const std::exception& error) {
      logger().error("Error creating area: {}", Platform::priv(std::string(error.what())));
      WarningHelper::showError(error, "Error creating area");
      co_return;
    }
    // Reached only after the area has been added; a failed or cancelled call leaves the selections
    // alone.
    clearOtherSelections();
    Platform::Shared(SharedKeys::selectedProject).set(std::nullopt);
    Platform::Shared(SharedKeys::selectedArea).set(id);
  };
  ZelCore::Area area = Rules::newArea(Platform::Dependency<Platform::UUIDKey>{}()().uuidString(),
                                      props_.store.state().allAreas.value());
  Platform::spawn(Platform::MainActor::executor(), add(Platform::Dependency<DataManagerKey>{}(), std::move(area)));
}

}  // namespace Vorna
