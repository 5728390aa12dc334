/*
 * Draws a task row from a small value, Shown, that project() derives from the feature's state.
 * Store changes reach render() through the host binding, and setProps() calls it directly;
 * render() then switches the keyed items of one box on or off and fills in their texts. The fill,
 * focus ring and drag cover are painted from shown_, hovering_ and the focus instead, so a change
 * in those needs a repaint of the box. Input goes the other way: clicks, keys and the check box
 * become actions sent to the store, and the row changes only when the state does.
 */
#include "app/Sources/Tasks/TaskView.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "app/Sources/Components/TaskCheckboxButtonView.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Tasks/StartDateTagView.hpp"
#include "app/Sources/Tasks/TaskFlagsView.hpp"
#include "app/Sources/Tasks/TaskProjectReferenceView.hpp"
#include "app/Sources/Tasks/TaskRowLook.hpp"
#include "app/Sources/Utils/AccessibilityHelper.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontSizeManager.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/HoverTracker.hpp"
#include "platform/UI/Shapes.hpp"
#include "platform/UI/SymbolLeaf.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr auto rowSpring = Platform::Animation::spring(0.15, 0.85, 0.25);
constexpr auto titleSpring = Platform::Animation::spring(0.5, 1.0, 0);
constexpr double markedOpacity = 0.25;
constexpr double hoverOpacity = 0.5;
constexpr double repeatTopPadding = 2;
constexpr double repeatLineSpacing = 4;

QFont titleFont() { return customFont(TextStyle::body); }
// Uses the application's own font at the scaled body size, unlike the title, which takes the
// custom font.
QFont placeholderFont() {
  QFont f = QApplication::font();
  f.setPointSizeF(ZelCore::FontSizeManager::scaledSize(TextStyle::body));
  return f;
}
QFont repeatFont() { return customFont(TextStyle::subheadline); }
bool listHolds(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}
// A key without a translation is shown as it stands.
QString localizedText(const char* key) {
  return QString::fromStdString(LocalizedStringKey(key).localizedText().value_or(key));
}
}  // namespace

bool TaskView::isMarked(const TaskFeature::State& state) {
  return state.selectedTask.value() == state.id || listHolds(state.draggedTasks.value(), state.id) ||
         listHolds(state.highlightedTasks.value(), state.id);
}

TaskView::TaskView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The store is put in place before the host binds to it at the end of the constructor.
  store_.replace(props_.store, UI::Transaction::none());
  const double body = ZelCore::FontSizeManager::scaledSize(TextStyle::body);
  const double footnote = ZelCore::FontSizeManager::scaledSize(TextStyle::footnote);
  const UI::Accessible hidden{.hidden = true};
  // The strings given to key() are how render() and the shows…() queries find these items again,
  // so a key changed here must change there too. Items marked hidden() start out of sight until a
  // render shows them.
  box_ = UI::Box::make(
      this,
      hstack({.spacing = TaskRowLook::contentSpacing, .alignment = UI::Alignment::center},
             symbol("repeat", {.size = body}).into(repeat_).padding(UI::Edges::top, repeatTopPadding).key("repeat").hidden(),
             control(checkbox_, TaskCheckboxButtonView::Props{.action = [this] { toggle(); }, .color = DC::gray(), .done = false})
                 .key("checkbox"),
             vstack({.spacing = TaskRowLook::titleSpacing, .alignment = UI::Alignment::leading},
                    hstack({.spacing = TaskRowLook::contentSpacing, .alignment = UI::Alignment::center},
                           control(startTag_, StartDateTagView::Props{}).padding(UI::Edges::top, 2),
                           vstack({.spacing = TaskRowLook::titleSpacing, .alignment = UI::Alignment::leading},
                                  text({}, {.font = titleFont()}).into(title_).key("title"),
                                  text(localizedText("New Task"), {.font = placeholderFont()})
                                      .into(placeholder_)
                                      .key("placeholder")
                                      .hidden(),
                                  control(project_, TaskProjectReferenceView::Props{}).key("project").hidden(),
                                  hstack({.spacing = repeatLineSpacing},
                                         text({}, {.font = repeatFont(), .fixedSize = true}).into(summary_),
                                         text({}, {.font = repeatFont()}).into(days_).key("days"))
                                      .key("repeatLine")
                                      .hidden()),
                           spacer(0)))
                 .maxSize(UI::infinity)
                 .accessibility(hidden),
             symbol("text.viewfinder", {.size = footnote}).into(notes_).key("notes").hidden().accessibility(hidden),
             control(flags_, TaskFlagsView::Props{}))
          .padding(UI::Edges::vertical, TaskRowLook::verticalPadding)
          .padding(UI::Edges::horizontal, TaskRowLook::horizontalPadding)
          .background([this](QPainter& p, const QRectF& r) { paintBackground(p, r); })
          .overlay([this](QPainter& p, const QRectF& r) { paintCover(p, r); }));
  tint(*repeat_, DC::gray());
  tint(*title_, TaskRowLook::label());
  tint(*placeholder_, DC::gray());
  tint(*summary_, DC::lightGray());
  tint(*days_, DC::lightGray());
  tint(*notes_, DC::gray());
  UI::Accessibility::set(*startTag_, {.hidden = true});
  UI::Accessibility::set(*flags_, {.hidden = true});
  // Hovering belongs to the widget and is not part of Shown, so no render follows it; the callback
  // has to ask for the repaint itself.
  hover_ = new UI::HoverTracker(
      *this,
      [this](bool inside) {
        hovering_ = inside;
        box_->update();
      },
      rowSpring);
  // Bound last, since render() uses the box and the child pointers made above.
  host_.bind(store_, [this](const TaskFeature::State& s) { return project(s); },
             [this](const Shown& value, const UI::Transaction& tx) { render(value, tx); });
}

TaskView::~TaskView() = default;

void TaskView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  store_.replace(props_.store, tx);
  // showProjectTitle and showBackground are not part of Shown, so a change in them alone leaves
  // the projected value equal. Rendering directly makes them take effect; without a store there is
  // no state to project and the row stays as it was.
  if (store_.hasStore()) render(project(store_->state()), tx);
}

// The cover needs three things at once: the task is among the dragged ones, the row is no mock,
// and the drag position differs from a default Point. A dragged row whose position is still the
// default is therefore marked but not covered.
TaskView::Shown TaskView::project(const TaskFeature::State& state) const {
  const Point position = state.dragPosition.value();
  return {.task = state.task,
          .done = state.showsDone(),
          .isTaskInToday = state.isTaskInToday,
          .marked = isMarked(state),
          .cover = listHolds(state.draggedTasks.value(), state.id) && !props_.isMock && !(position == Point{})};
}

void TaskView::render(const Shown& value, const UI::Transaction& tx) {
  // Compared before shown_ is overwritten on the next line; afterwards the two titles would always
  // be equal.
  const bool titleChanged = value.task.title != shown_.task.title;
  shown_ = value;
  const auto& task = value.task;
  const bool repeats = task.recurrence.has_value();
  box_->item("repeat")->setShown(repeats, tx);
  box_->item("checkbox")->setShown(!repeats, tx);
  checkbox_->setProps({.action = [this] { toggle(); }, .color = DC::gray(), .done = value.done}, tx);
  startTag_->setProps({.task = task, .isTaskInToday = value.isTaskInToday}, tx);

  // A changed title swaps the title and placeholder items with its own slower spring, but only if
  // the transaction is animated at all; an unanimated one stays unanimated.
  const UI::Transaction titleTx = titleChanged && tx.animation ? UI::Transaction{titleSpring} : tx;
  const bool empty = task.title.empty();
  title_->setText(QString::fromStdString(task.title));
  box_->item("title")->setShown(!empty, titleTx);
  box_->item("placeholder")->setShown(empty, titleTx);
  // At most one secondary line is chosen, and the project line wins. A repeating task "Gym" shows
  // its project line when showProjectTitle is set and its repeat line otherwise; with an empty
  // title it shows neither.
  const bool projectLine = !empty && props_.showProjectTitle;
  const bool repeatLine = !empty && !projectLine && repeats;
  if (projectLine) project_->setProps({.task = task}, tx);
  box_->item("project")->setShown(projectLine, tx);
  // The texts are renewed only while the line is wanted, so a hidden line may keep old ones.
  // Readers must check that the item is shown first, as repeatLine() does.
  if (repeatLine) {
    summary_->setText(QString::fromStdString(task.recurrence->summary()));
    const auto days = task.recurrence->fullDescription();
    days_->setText(QString::fromStdString(days.value_or("")));
    box_->item("days")->setShown(days.has_value(), tx);
  }
  box_->item("repeatLine")->setShown(repeatLine, tx);
  box_->item("notes")->setShown(!task.notes.empty(), tx);
  flags_->setProps({.task = task}, tx);

  // The time is taken once per render, so the spoken label is as of the last render.
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  UI::Accessibility::set(*this, {.label = QString::fromStdString(AccessibilityHelper::taskLabel(task, now)),
                                 .role = QAccessible::ListItem,
                                 .selected = value.marked,
                                 .actions = {{localizedText("Show Task Details"), [this] { tap(); }}}});
  // The marked fill and the cover are painted rather than laid out as items, so they need a
  // repaint of their own.
  box_->update();
  updateGeometry();
}

// The order is the precedence: a marked row keeps its marked fill under the pointer, and hover
// hides the plain background.
TaskView::Fill TaskView::fill() const {
  if (shown_.marked) return Fill::marked;
  if (hovering_) return Fill::hover;
  if (props_.showBackground) return Fill::background;
  return Fill::none;
}

void TaskView::paintBackground(QPainter& painter, const QRectF& frame) const {
  std::optional<ZelCore::ThemedColor> colour;
  switch (fill()) {
    case Fill::marked: colour = DC::customAccent().opacity(markedOpacity); break;
    case Fill::hover: colour = DC::borderHalf().opacity(hoverOpacity); break;
    case Fill::background: colour = DC::background(); break;
    case Fill::none: break;
  }
  const auto shape = UI::Shapes::roundedRect(frame, UI::Shapes::CornerRadii::all(TaskRowLook::cornerRadius));
  if (colour) painter.fillPath(shape, color(*colour));
  // The ring is drawn over whatever fill was chosen, or over none. A pen 1.5 wide is centred on
  // its path, so the path is inset by half of that, 0.75: on the left edge the stroke then covers
  // 0 to 1.5 and stays inside the frame.
  if (hasFocus()) {
    painter.setPen(QPen(color(DC::customAccent()), 1.5));
    painter.drawPath(UI::Shapes::roundedRect(frame.adjusted(0.75, 0.75, -0.75, -0.75),
                                             UI::Shapes::CornerRadii::all(TaskRowLook::cornerRadius)));
  }
}

void TaskView::paintCover(QPainter& painter, const QRectF& frame) const {
  if (!shown_.cover) return;
  painter.fillPath(UI::Shapes::roundedRect(frame, UI::Shapes::CornerRadii::all(TaskRowLook::cornerRadius)),
                   color(DC::border()));
}

// These queries ask the box items, not shown_, so they report what the last render put on screen.
bool TaskView::showsCheckbox() const { return box_->item("checkbox")->shown(); }
bool TaskView::showsRepeatMark() const { return box_->item("repeat")->shown(); }
bool TaskView::showsNotesMark() const { return box_->item("notes")->shown(); }
bool TaskView::showsPlaceholder() const { return box_->item("placeholder")->shown(); }
QString TaskView::shownTitle() const { return showsPlaceholder() ? placeholder_->text() : title_->text(); }
bool TaskView::showsProjectLine() const { return box_->item("project")->shown(); }

// Joins the visible parts with a space: a summary "Weekly" and days "Mon, Thu" give "Weekly Mon,
// Thu", and with the days hidden just "Weekly".
std::optional<QString> TaskView::repeatLine() const {
  if (!box_->item("repeatLine")->shown()) return std::nullopt;
  QString line = summary_->text();
  if (box_->item("days")->shown()) line += " " + days_->text();
  return line;
}

void TaskView::tap() {
  if (store_.hasStore()) store_->send(TaskFeature::TaskTapped{true}, rowSpring);
}

// Sends the project id of the task as last rendered, which is the one the user saw when pressing.
void TaskView::toggle() {
  if (store_.hasStore()) store_->send(TaskFeature::DoneButtonTapped{shown_.task.projectID}, rowSpring);
}

// Qt sends the release to the widget that accepted the press. QWidget ignores presses by default,
// which would pass this one to the parent and leave mouseReleaseEvent() without its click.
void TaskView::mousePressEvent(QMouseEvent* event) { event->accept(); }

void TaskView::mouseReleaseEvent(QMouseEvent* event) {
  // The row holds the mouse from press to release, so the release may come from outside it;
  // dragging off the row before letting go cancels the click.
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  // tap() makes this check itself, but the Ctrl branch below uses the store directly.
  if (!store_.hasStore()) return;
  // Ctrl-click stands for the command-click of other desktops: it adds the row to the highlight.
  if (event->modifiers().testFlag(Qt::ControlModifier)) {
    store_->send(TaskFeature::TaskHighlighted{false});
    return;
  }
  tap();
}

// Gives the keyboard the same action as a plain click; Key_Enter is the one on the keypad. Other
// keys go to the base class, so its own handling still applies.
void TaskView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      tap();
      event->accept();
      return;
    default:
      ControlWidget::keyPressEvent(event);
  }
}

void TaskView::focusInEvent(QFocusEvent* event) {
  ControlWidget::focusInEvent(event);
  // paintBackground() draws the ring from hasFocus(), so gaining or losing focus must repaint the
  // box.
  box_->update();
}

void TaskView::focusOutEvent(QFocusEvent* event) {
  ControlWidget::focusOutEvent(event);
  box_->update();
}

void TaskView::textScaleChanged() {
  title_->setFont(titleFont());
  placeholder_->setFont(placeholderFont());
  summary_->setFont(repeatFont());
  days_->setFont(repeatFont());
}

}  // namespace Vorna
