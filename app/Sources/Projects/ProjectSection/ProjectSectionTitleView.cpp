/*
 * Shows a section's title and turns mouse, key and menu input into the section feature's actions.
 * The store's state is reduced to a small Look, and render applies that to the text, the field and
 * the layout. The painting, sizing and mouse code then reads the stored look_ instead of the
 * state, so look_ has to be current before a repaint or a new layout is asked for. Input never
 * changes the look directly: it goes out as an action and returns as a new state. The text and the
 * field share one place in the stack, and at most one of them is shown.
 */
#include "app/Sources/Projects/ProjectSection/ProjectSectionTitleView.hpp"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/ContextMenu.hpp"
#include "platform/UI/Shapes.hpp"
#include "platform/UI/SheetPresentation.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
namespace {

using Section = ProjectSectionFeature;

QFont titleFont() { return customFont(ZelCore::TextStyle::headline); }
constexpr const char* placeholder = "New Section";
// The divider under the title: a hairline.
constexpr double sectionDividerHeight = 1;

QString localized(const LocalizedStringKey& key) { return QString::fromStdString(key.localizedText().value_or(key.key)); }

}  // namespace

ProjectSectionTitleView::ProjectSectionTitleView(Props props, QWidget* parent) : ControlWidget(parent) {
  store_.keepFirst([&] { return std::move(props.store); });
  using namespace UI::Build;
  auto field = std::make_unique<QLineEdit>();
  field->setFrame(false);
  field->setPlaceholderText(localized(placeholder));
  field->setFont(titleFont());
  field->setAttribute(Qt::WA_MacShowFocusRect, false);
  field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
  field->setAccessibleName(QStringLiteral("Section Title"));
  // The raw pointer is taken before the field is moved into the box below, which owns it from then
  // on.
  field_ = field.get();
  // Runs at paint time and reads look_ through dividerOpacity, so a change of selection needs only
  // a repaint. The opacity multiplies the colour's own alpha: 0 hides the line, 1 leaves the
  // colour as it is.
  const auto divider = [this](QPainter& painter, const QRectF& frame) {
    QColor c = color(DC::border());
    c.setAlphaF(c.alphaF() * dividerOpacity());
    painter.fillRect(QRectF(frame.left(), frame.center().y() - sectionDividerHeight / 2, frame.width(), sectionDividerHeight), c);
  };
  // The text and the field have the same font and top padding, so the title keeps its place when
  // one replaces the other. The keys "title" and "field" are what render looks the items up by.
  box_ = UI::Box::make(
      this, vstack({.spacing = spacing, .alignment = UI::Alignment::leading},
                   text({}, {.font = titleFont()}).into(title_).key("title").padding(UI::Edges::top, topPadding),
                   control(std::move(field)).key("field").hidden().padding(UI::Edges::top, topPadding),
                   shape(divider, QSizeF(0, sectionDividerHeight)).maxSize(UI::infinity, sectionDividerHeight))
                .padding(UI::Edges::horizontal, horizontalPadding));
  tint(*title_, DC::neutral());
  // Lets eventFilter see the field's key presses before the field does.
  field_->installEventFilter(this);
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // Text that render puts into the field must not go back to the store as if the user had typed
    // it.
    if (seeding_) return;
    send(Section::Binding::set<&Section::State::title>(text.toStdString()));
  });
  UI::ContextMenu::attach(*this, [this]() -> std::vector<UI::MenuItem> {
    // An empty list means no menu entries. menuTitles repeats this condition and the two titles,
    // so change them together.
    if (look_.nothing || !store_.isPresent() || store_.state().id == "noArea") return {};
    return {{localized("Rename"), [this] { send(Section::RenameButtonTapped{}); }},
            {localized("Delete"), [this] { send(Section::DeleteButtonTapped{}); }}};
  });
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

  host_.bind(store_, &ProjectSectionTitleView::lookOf, [this](const Look& look, const UI::Transaction& tx) { render(look, tx); });
  // Entering the editing state focuses the field; leaving it takes the focus away.
  host_.onChange(store_, [](const Section::State& s) { return s.isEditing; }, [this](bool, bool editing, const UI::Transaction&) {
    // isEditing can turn true before the section is selected, as with Rename on an unselected
    // section. The field is not shown then, so nothing is focused here, and render takes the focus
    // once the selection arrives.
    if (editing && look_.editing) {
      field_->setFocus(Qt::OtherFocusReason);
    } else if (!editing) {
      field_->clearFocus();
    }
  });
  // The flag in the state decides whether the dialog is up, so closing it has to write false back.
  // Otherwise the state would go on asking for a dialog that has gone.
  UI::presentSheet(
      host_, store_, [](const Section::State& s) { return s.showDeleteAlert && s.id != s.projectID; },
      [this]() -> std::unique_ptr<QWidget> {
        auto dialog = std::make_unique<AlertView>(AlertView::Props{
            .dismiss = [this] { send(Section::Binding::set<&Section::State::showDeleteAlert>(false)); },
            .title = "Delete Section?",
            .description = LocalizedStringKey("The section tasks will also be deleted."),
            .action = {.title = "Delete",
                       .style = AlertActionStyle::destructive,
                       .handler = [this] { send(Section::DeleteConfirmationButtonTapped{}); }},
            .onCancel = {},
            .content = std::nullopt});
        dialog->resize(dialog->sizeHint());
        return dialog;
      },
      {.closesOnEscape = true,
       .defaultAction = [this] { send(Section::DeleteConfirmationButtonTapped{}); }},
      [this] { send(Section::Binding::set<&Section::State::showDeleteAlert>(false)); });
}

ProjectSectionTitleView::~ProjectSectionTitleView() = default;

void ProjectSectionTitleView::setProps(Props props, const UI::Transaction&) {
  store_.keepFirst([&] { return std::move(props.store); });
}

// Editing needs both the flag and the selection. With isEditing true and the section unselected,
// the plain title is shown, so losing the selection hides the field without touching the flag.
ProjectSectionTitleView::Look ProjectSectionTitleView::lookOf(const Section::State& state) {
  Look look;
  look.nothing = state.id == state.projectID;
  look.selected = state.isSelected();
  look.editing = look.selected && state.isEditing;
  look.title = state.title;
  return look;
}

void ProjectSectionTitleView::render(const Look& look, const UI::Transaction& tx) {
  // Read before look_ is replaced, since the focus step below acts only on the change from not
  // editing to editing.
  const bool wasEditing = look_.editing;
  look_ = look;
  const QString title = QString::fromStdString(look.title);
  title_->setText(title.isEmpty() ? QString::fromUtf8(placeholder) : title);
  // While the user types, the field is ahead of the state. If it holds "abc" and a render arrives
  // with "ab", writing that would lose a letter and move the cursor, so a focused field is left
  // alone.
  if (field_->text() != title && !field_->hasFocus()) {
    seeding_ = true;
    field_->setText(title);
    seeding_ = false;
  }
  box_->item("title")->setShown(!look.nothing && !look.editing, tx);
  box_->item("field")->setShown(!look.nothing && look.editing, tx);
  box_->setVisible(!look.nothing);
  if (look.editing && !wasEditing && store_.isPresent() && store_.state().isEditing) {
    field_->setFocus(Qt::OtherFocusReason);
  }
  setCursor(look.nothing ? Qt::ArrowCursor : Qt::PointingHandCursor);
  // The size hints depend on look_.nothing, so the layout has to ask for them again; the repaint
  // that follows picks up the highlight and the divider.
  updateGeometry();
  update();
}

void ProjectSectionTitleView::send(Section::Action action, std::optional<Platform::Animation> animation) {
  // Without a store the action is dropped.
  if (store_.isPresent()) store_->send(std::move(action), animation);
}

// Nothing has to be saved here. Giving up the focus also lets render write the state's title into
// the field again.
void ProjectSectionTitleView::endEditing() {
  field_->clearFocus();
  Platform::Shared(SharedKeys::focusedField).set(FieldType::title);
}

bool ProjectSectionTitleView::showsNothing() const { return look_.nothing; }
bool ProjectSectionTitleView::isEditingForm() const { return !look_.nothing && look_.editing; }
QString ProjectSectionTitleView::shownTitle() const { return look_.editing ? field_->text() : title_->text(); }
double ProjectSectionTitleView::dividerOpacity() const { return look_.selected ? 0.0 : 1.0; }
double ProjectSectionTitleView::highlightOpacity() const { return look_.selected ? selectedOpacity : idleOpacity; }

QStringList ProjectSectionTitleView::menuTitles() const {
  QStringList out;
  if (look_.nothing || !store_.isPresent() || store_.state().id == "noArea") return out;
  out << localized("Rename") << localized("Delete");
  return out;
}

bool ProjectSectionTitleView::deleteDialogOpen() const {
  const auto sheets = findChildren<UI::SheetPresentation*>();
  // Looks through all sheets below this widget, at any depth, and one open sheet is enough.
  return std::any_of(sheets.begin(), sheets.end(), [](const UI::SheetPresentation* s) { return s->isOpen(); });
}

// A header that shows nothing asks for no room at all, so it leaves no gap in the layout.
QSize ProjectSectionTitleView::sizeHint() const { return look_.nothing ? QSize(0, 0) : box_->sizeHint(); }
QSize ProjectSectionTitleView::minimumSizeHint() const { return look_.nothing ? QSize(0, 0) : box_->minimumSizeHint(); }

void ProjectSectionTitleView::mousePressEvent(QMouseEvent* event) {
  if (!look_.nothing && event->button() == Qt::LeftButton) {
    // Qt sends the release to the widget that accepted the press, so without this
    // mouseReleaseEvent would not see the tap.
    event->accept();
    return;
  }
  ControlWidget::mousePressEvent(event);
}

void ProjectSectionTitleView::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the widget cancels the tap.
  if (!look_.nothing && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    send(Section::TitleTapped{}, Section::spring);
    event->accept();
    return;
  }
  ControlWidget::mouseReleaseEvent(event);
}

// Qt delivers a double click as press, release, double click, release. The feature therefore gets
// titleTapped, titleDoubleTapped and titleTapped again, and its handlers have to cope with that
// order.
void ProjectSectionTitleView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!look_.nothing && event->button() == Qt::LeftButton) {
    send(Section::TitleDoubleTapped{}, Section::spring);
    event->accept();
    return;
  }
  ControlWidget::mouseDoubleClickEvent(event);
}

bool ProjectSectionTitleView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    const auto key = static_cast<QKeyEvent*>(event)->key();
    // Every keystroke is stored already: Return and Escape only end editing.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      endEditing();
      // Swallows the key, so neither the field nor a widget around it acts on it as well.
      return true;
    }
  }
  return ControlWidget::eventFilter(watched, event);
}

void ProjectSectionTitleView::paintEvent(QPaintEvent* event) {
  if (!look_.nothing) {
    // The painter lives only inside this block. It must be finished before the base class paints,
    // because a widget can have just one active painter at a time.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(UI::Shapes::roundedRect(rect(), UI::Shapes::CornerRadii::all(cornerRadius)),
                     color(DC::gray().opacity(highlightOpacity())));
  }
  ControlWidget::paintEvent(event);
}

void ProjectSectionTitleView::textScaleChanged() {
  // The fonts were fixed when the widgets were built, so both are fetched again; setting only one
  // would make the title jump when editing starts.
  title_->setFont(titleFont());
  field_->setFont(titleFont());
  updateGeometry();
}

}  // namespace Vorna
