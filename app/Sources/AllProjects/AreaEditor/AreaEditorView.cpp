/*
 * Builds the editor's widget tree once, in the constructor, and from then on pushes new values
 * into it. User input goes through send() into the store; the title, the icon and the confirmation
 * flag come back through host_ to render(), which updates the title field and the icon grid and
 * opens or dismisses the confirmation sheet. Focus takes its own route, through focus_. The sheet
 * and showDeleteConfirmation follow each other: the flag opens and closes the sheet, and a sheet
 * that is dismissed first clears the flag.
 */
#include "app/Sources/AllProjects/AreaEditor/AreaEditorView.hpp"

#include <QPainter>

#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/Components/EditorHeader.hpp"
#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/IconPicker.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
namespace {
using F = AreaEditorFeature;
constexpr double iconSectionSpacing = 4;
constexpr double iconRowVerticalPadding = 6;
constexpr double iconLabelSize = 13;
constexpr int iconColumns = 12;
constexpr int titleLineLimit = 2;
// Goes with focus and icon changes; deleteSpring goes with the tap that asks for the confirmation.
constexpr auto editorSpring = Platform::Animation::spring(0.15, 0.85, 0.25);
constexpr auto deleteSpring = Platform::Animation::spring(0.5, 1.0, 0);
}  // namespace

AreaEditorView::AreaEditorView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  setAccessibleName(QStringLiteral("Area Details"));
  // iconProps() reads the available icons through store_, so the store has to be in place before
  // the tree below is built.
  store_.replace(props_.store, UI::Transaction::none());
  const F::State& state = props_.store.state();
  // The border colour is looked up inside the paint callback, at each paint, rather than fixed
  // when the divider is made. The line is one point high and hidden from assistive technology, as
  // it carries no content.
  const auto divider = [this](std::string key) {
    return shape([this](QPainter& p, const QRectF& r) { p.fillRect(r, color(DC::border())); })
        .frame(std::nullopt, 1)
        .maxSize(UI::infinity, 1)
        .accessibility({.hidden = true})
        .key(std::move(key));
  };
  // into() fills both pointers while the tree is built, so they may be used only after Box::make
  // has returned. They serve the two tint calls and nothing later, which is why they are locals.
  UI::SymbolLeaf* iconSymbol = nullptr;
  UI::TextLeaf* iconLabel = nullptr;
  box_ = UI::Box::make(
      this,
      vstack({.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::leading},
             control(header_, EditorHeader::Props{.title = "Area Details", .buttonAction = [] { close(); }})
                 .maxSize(UI::infinity),
             divider("divider1"),
             control(title_, titleProps(state.area.title)).maxSize(UI::infinity),
             divider("divider2"),
             vstack({.spacing = iconSectionSpacing, .alignment = UI::Alignment::center},
                    hstack({.spacing = ZelCore::SpacingManager::defaultSpacing},
                           symbol("face.smiling", {.size = iconLabelSize}).into(iconSymbol),
                           text("Icon", {.font = font(ZelCore::TextStyle::body)}).into(iconLabel), spacer())
                        .padding(UI::Edges::horizontal, ZelCore::SpacingManager::defaultSpacing)
                        .padding(UI::Edges::vertical, iconRowVerticalPadding)
                        .maxSize(UI::infinity),
                    control(icons_, iconProps(state.area.icon))
                        .padding(UI::Edges::horizontal, ZelCore::SpacingManager::defaultPadding))
                 .maxSize(UI::infinity),
             divider("divider3"),
             hstack({.spacing = ZelCore::SpacingManager::defaultSpacing}, spacer(),
                    control(delete_, ZelIconButton::Props{.alignment = ControlAlignment::bottom,
                                                          .buttonLayout = IconButtonLayout::iconOnly,
                                                          .buttonStyle = IconButtonStyle::destructive,
                                                          .horizontalPadding = ZelCore::SpacingManager::defaultSpacing,
                                                          .icon = "xmark.bin",
                                                          .systemIcon = true,
                                                          .title = "Delete Area",
                                                          .isHoverEnabled = true,
                                                          .isTipEnabled = true,
                                                          .action = [this] { send(F::DeleteButtonTapped{}, deleteSpring); }}))
                 .maxSize(UI::infinity)));
  tint(*iconSymbol, DC::gray());
  tint(*iconLabel, DC::gray());
  // The button shows only an icon, so its accessible name is set explicitly.
  delete_->setAccessibleName(QStringLiteral("Delete Area"));
  // The store holds the focus; the field follows it, and a click into the field or out of it is
  // reported back.
  focus_.sync(props_.store, [](const F::State& s) { return s.focusedField; },
              [](std::optional<FieldType> field) { return F::Action{F::SetFocusedField{field}}; });
  // render() dereferences title_ and icons_, so the binding comes after the tree that sets them.
  // Shown picks just the three values render() uses; a changed focusedField, for example, leaves
  // it equal.
  host_.bind(store_,
             [](const F::State& s) { return Shown{s.area.title, s.area.icon, s.showDeleteConfirmation}; },
             [this](const Shown& shown, const UI::Transaction& tx) { render(shown, tx); });
}

// The sheet's confirm handler holds a plain this, so an open sheet is taken down before the editor
// goes.
AreaEditorView::~AreaEditorView() {
  if (confirmation_.isOpen()) confirmation_.dismiss();
}

// Each call builds a new state and a new store, so two editors made from one area share no working
// copy.
std::unique_ptr<AreaEditorView> AreaEditorView::make(const ZelCore::Area& area, QWidget* parent) {
  return std::make_unique<AreaEditorView>(Props{Platform::makeStore<F>(F::State(area))}, parent);
}

// The closure owns its copy of the area, so it can run later and more than once. Every run starts
// from the area as it was when the maker was created, not from edits made in an earlier editor.
std::function<std::unique_ptr<QWidget>()> AreaEditorView::maker(ZelCore::Area area) {
  return [area = std::move(area)]() -> std::unique_ptr<QWidget> { return make(area); };
}

void AreaEditorView::setProps(Props props, const UI::Transaction& tx) {
  // The editor keeps the store it was made with while it keeps its identity in the tray.
  (void)tx;
  (void)props;
}

// Used for the first build and again by render(), so both give the field the same callbacks and
// limits and only the source text differs.
EditorTextField::Props AreaEditorView::titleProps(const std::string& source) {
  return {.clearButton = false,
          .field = FieldType::title,
          .focusState = &focus_,
          .lineLimit = titleLineLimit,
          .placeholder = "Area title",
          .sourceText = source,
          .textColor = DC::neutral(),
          .onChange =
              [this](const std::string& text) {
                // One edit sends two actions in this order: the binding writes the text into the
                // working copy's title, then UpdateAreaTitle hands the same text to the feature as
                // a title edit.
                send(F::Binding::set<&F::State::area, &ZelCore::Area::title>(text));
                send(F::UpdateAreaTitle{text});
              },
          .onSubmit = [this](const std::string&) { send(F::SetFocusedField{std::nullopt}, editorSpring); }};
}

// The icon list is read from the store at each call, while the selection comes from the caller,
// which already holds the value to show.
IconPicker::Props AreaEditorView::iconProps(const std::string& selected) const {
  return {.availableIcons = store_.state().availableIcons,
          .selectedIcon = selected,
          .columns = iconColumns,
          .onIconSelected = [this](const std::string& icon) { send(F::IconTapped{icon}, editorSpring); }};
}

// A title of Work gives Delete "Work" Area?, while an empty one gives the plain Delete Area
// instead of a question around empty quotes.
LocalizedStringKey AreaEditorView::confirmationTitle(const std::string& title) {
  if (title.empty()) return "Delete Area";
  return LocalizedStringKey("Delete \"%@\" Area?", {title});
}

// Qt sends a show event each time the widget becomes visible again; appeared_ limits the focus to
// the first. It is set before the title is tested, so an editor that first shows with a title does
// not grab the focus on a later show, even if the title has been emptied since.
void AreaEditorView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  if (appeared_) return;
  appeared_ = true;
  if (store_.isPresent() && store_.state().area.title.empty()) send(F::SetFocusedField{FieldType::title}, editorSpring);
}

void AreaEditorView::render(const Shown& shown, const UI::Transaction& tx) {
  title_->setProps(titleProps(shown.title), tx);
  icons_->setProps(iconProps(shown.icon), tx);
  // Acts only when the flag and the sheet disagree. A title change that arrives while the sheet is
  // open therefore presents no second sheet, and the open one keeps the title it was built with.
  if (shown.confirming && !confirmation_.isOpen()) {
    showConfirmation(shown.title);
  } else if (!shown.confirming && confirmation_.isOpen()) {
    confirmation_.dismiss();
  }
}

void AreaEditorView::showConfirmation(const std::string& title) {
  // The alert's callbacks are made before presentSheet returns the handle they dismiss. They share
  // this empty handle, which is filled in once the sheet exists.
  const auto handle = std::make_shared<UI::SheetHandle>();
  // Serves both the Delete button and the sheet's default action. The delete is sent first, while
  // the editor and its store are still there; close() comes last because clearing the selection
  // makes the tray drop the editor.
  const auto confirm = [this, handle] {
    send(F::DeleteConfirmationButtonTapped{});
    handle->dismiss();
    close();
  };
  auto alert = std::make_unique<AlertView>(AlertView::Props{
      .dismiss = [handle] { handle->dismiss(); },
      .title = confirmationTitle(title),
      .description = LocalizedStringKey("All the projects in this area will also be deleted."),
      .action = AlertAction{.title = "Delete", .style = AlertActionStyle::destructive, .handler = confirm}});
  alert->resize(alert->sizeHint());
  // The pointer turns null when the editor is destroyed, so an onDismiss that arrives later does
  // nothing.
  QPointer<AreaEditorView> self(this);
  *handle = UI::OverlayHost::of(*this).presentSheet(
      std::move(alert), {.closesOnEscape = true,
                         .defaultAction = confirm,
                         .onDismiss = [self](UI::DismissReason) {
                           // Dismissing the sheet writes the flag back, as its two-way binding does.
                           if (self && self->store_.isPresent() && self->store_.state().showDeleteConfirmation) {
                             // Reached when the sheet went first, for instance on Escape. When
                             // render() dismissed it, the flag is already false and no action is
                             // sent.
                             self->send(F::Binding::set<&F::State::showDeleteConfirmation>(false));
                           }
                         }});
  // The copy lets render() and the destructor tell whether a sheet is open and dismiss it.
  confirmation_ = *handle;
}

// Without a store the action is dropped. The method is const because the callbacks made in the
// const iconProps() call it.
void AreaEditorView::send(F::Action action, std::optional<Platform::Animation> animation) const {
  if (store_.isPresent()) store_->send(std::move(action), animation);
}

// Uses no member, so the header's button can call it without capturing the editor.
void AreaEditorView::close() { Platform::Shared(SharedKeys::selectedArea).set(std::nullopt); }

}  // namespace Vorna
