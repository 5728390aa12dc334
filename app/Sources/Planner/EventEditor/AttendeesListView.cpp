/*
 * Draws the attendee section of the event editor: an area of fixed height showing attendee rows,
 * search results or an empty message, with the search row below it. Data comes in as one
 * AttendeesList value through setProps, and presses and edits go out through the callbacks in
 * props_; the widget changes none of the list itself. apply compares the new value with the one
 * last shown and either refreshes the rows in their places or raises areaGeneration_, which has
 * makeArea build a new area. The row places, the holder of the suggested times and the record of
 * its buttons belong to the current rows area, so makeArea clears them before it builds. Both
 * building and refreshing end in updateRows.
 */
#include "app/Sources/Planner/EventEditor/AttendeesListView.hpp"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/LoaderView.hpp"
#include "app/Sources/Components/ScrollGradientOverlay.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/ZelScrollBar.hpp"
#include "app/Sources/Planner/EventEditor/AttendeeAvatarView.hpp"
#include "app/Sources/Planner/EventEditor/AttendeeRowView.hpp"
#include "app/Sources/Planner/EventEditor/EditorPillButton.hpp"
#include "app/Sources/Planner/EventEditor/PressableRowView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/DesktopSettings.hpp"
#include "platform/UI/ScrollView.hpp"
#include "platform/UI/SiblingOverlay.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::Participant;
using ZelCore::TextStyle;

namespace {

// The gap between the area and the search row, and also between the rows when attendees can be
// removed; plain rows keep the wider default of column.
constexpr double sectionSpacing = 6;
constexpr double searchOuterInset = 4;
constexpr double progressSide = 14;
// Pads the header of the suggested times, and once more the whole strip when it is horizontal. The
// header text thus starts 4 + 4 = 8 in from the side above a horizontal strip and 4 in when the
// times are stacked.
constexpr double stripInset = 4;

// A widget whose leaves take design colours, for the area's painted parts.
class Painted final : public ControlWidget {
 public:
  using ControlWidget::tint;
  // Called at each paint with the widget's own rectangle; while unset, the widget paints nothing
  // of its own.
  std::function<void(QPainter&, const QRectF&)> background;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!background) return;
    QPainter painter(this);
    background(painter, QRectF(rect()));
  }
};

QString localizedQ(const std::string& key) { return QString::fromStdString(Platform::localized(key)); }

// A scroll view without indicators; a vertical one fades its content out at both ends.
std::unique_ptr<QWidget> scrolling(std::unique_ptr<QWidget> content, UI::Axis axis = UI::Axis::vertical) {
  // The indicator's look is passed although indicators are off for both axes.
  auto scroll = std::make_unique<UI::ScrollView>(
      UI::ScrollOptions{.axis = axis, .showsIndicators = false, .indicator = ZelScrollBar::look()});
  scroll->setContent(std::move(content));
  if (axis != UI::Axis::vertical) return scroll;
  auto holder = std::make_unique<QWidget>();
  // Taken before the move below, since the overlay needs the scroll view after the box has become
  // its owner. The overlay is laid once the view sits in the holder, beside the view and not
  // inside its content, so the fade stays put while the content scrolls.
  auto* view = scroll.get();
  UI::Box::make(holder.get(), UI::Build::vstack({.spacing = 0, .alignment = UI::Alignment::fill},
                                                UI::Build::control(std::move(scroll)).maxSize(UI::infinity, UI::infinity)));
  UI::SiblingOverlay::lay(*view, std::make_unique<ScrollGradientOverlay>(
                                    ScrollGradientOverlay::Props{.axis = UI::Axis::vertical, .isInsidePicker = false}));
  return holder;
}

std::unique_ptr<Painted> painted(UI::Build::Node root) {
  auto widget = std::make_unique<Painted>();
  UI::Box::make(widget.get(), std::move(root));
  return widget;
}

// A message box of the search results: the warning symbol, a line and what follows it.
std::unique_ptr<QWidget> messageBox(const std::string& key, int lineLimit, std::unique_ptr<QWidget> trailing,
                                    std::optional<ZelCore::ThemedColor> fill, double radius) {
  using namespace UI::Build;
  UI::SymbolLeaf* warning = nullptr;
  UI::TextLeaf* line = nullptr;
  std::vector<Node> items;
  items.push_back(symbol("exclamationmark.triangle.fill", {.size = 13}).into(warning));
  items.push_back(text(localizedQ(key), {.font = customFont(TextStyle::footnote), .lineLimit = lineLimit, .wrapWidth = 260})
                      .into(line)
                      .priority(-1));
  items.push_back(spacer(0));
  if (trailing) items.push_back(control(std::move(trailing)));
  auto widget = painted(stack(UI::StackLayout::Kind::horizontal, {.spacing = ZelCore::SpacingManager::defaultSpacing}, std::move(items))
                            .padding(UI::Edges::horizontal, ZelCore::SpacingManager::medium)
                            .padding(UI::Edges::vertical, 8));
  widget->tint(*warning, DC::yellow());
  widget->tint(*line, DC::gray());
  auto* raw = widget.get();
  // The function is stored in the very widget it points to, so the raw pointer lives as long as
  // the function does. The appearance is looked up at paint time, which lets the border and fill
  // follow a switch between light and dark.
  widget->background = [raw, fill, radius](QPainter& p, const QRectF& r) {
    RoundedBackground{.backgroundColor = fill, .borderColor = DC::border(), .cornerRadius = radius}.paint(
        p, r, Theme::appearanceOf(raw));
  };
  widget->setAccessibleName(localizedQ(key));
  return widget;
}

// The texts of a suggested time's button.
struct TimeTexts {
  QString time;
  QString reason;
};

// Used both when a button is made and when it is given a new time, so the two paths can't word the
// same suggestion differently.
TimeTexts timeTexts(const ParticipantAvailabilitySuggestion& suggestion, Platform::Date now, const Platform::Calendar& calendar) {
  return {.time = QString::fromStdString(AttendeesList::suggestionTimeText(suggestion, now, calendar)),
          .reason = localizedQ(AttendeesList::reasonKey(suggestion.reason))};
}

// Joins both lines into one spoken name, in the form "Today 10:00-10:30, <reason>". It has to be
// set again whenever the texts change, as the name is a plain string and doesn't follow the
// leaves.
PressableRowView::Props timeButtonProps(const TimeTexts& texts, std::function<void()> action) {
  return {.accessibleName = texts.time + ", " + texts.reason, .action = std::move(action)};
}

UI::Build::Node filling(UI::Build::Node node) { return std::move(node).maxSize(UI::infinity).align(UI::Alignment::fill); }

// The vertical padding belongs to the column itself, so inside a scroll view it moves with the
// content.
std::unique_ptr<QWidget> column(std::vector<UI::Build::Node> nodes, double spacing = ZelCore::SpacingManager::medium) {
  using namespace UI::Build;
  auto widget = std::make_unique<QWidget>();
  UI::Box::make(widget.get(), stack(UI::StackLayout::Kind::vertical, {.spacing = spacing, .alignment = UI::Alignment::fill},
                                    std::move(nodes))
                                  .padding(UI::Edges::vertical, ZelCore::SpacingManager::medium));
  return widget;
}

// Stretches each widget to the full width, then hands over to the overload above; the order of the
// rows is kept.
std::unique_ptr<QWidget> column(std::vector<std::unique_ptr<QWidget>> rows, double spacing = ZelCore::SpacingManager::medium) {
  std::vector<UI::Build::Node> nodes;
  for (auto& row : rows) nodes.push_back(filling(UI::Build::control(std::move(row))));
  return column(std::move(nodes), spacing);
}

}  // namespace

// Builds the layout once; later changes go through apply, which finds the parts by their keys
// "search", "progress" and "clear". Renaming a key here means renaming it in apply and in the
// three shows… methods as well.
AttendeesListView::AttendeesListView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  // A live switch between light and dark resolves the field's colours again.
  connect(&Platform::UI::DesktopSettings::shared(), &Platform::UI::DesktopSettings::colorSchemeChanged, this,
          [this] { resolveFieldColours(); });
  using namespace UI::Build;
  auto field = std::make_unique<QLineEdit>();
  // Kept as a plain pointer because the box takes over the field further down; the event filter,
  // the palette and apply all reach it through this.
  search_ = field.get();
  search_->setFrame(false);
  search_->setPlaceholderText(localizedQ("Add Participant"));
  search_->setAccessibleName(search_->placeholderText());
  search_->setFont(customFont(TextStyle::body));
  QPalette palette = search_->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  search_->setPalette(palette);
  search_->installEventFilter(this);
  // textEdited fires for the user's edits and not for setText, so the text that apply writes into
  // the field isn't reported back as typing.
  connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // The callback is copied before the call. It may lead straight to setProps, which replaces
    // props_ and would otherwise destroy the function while it runs. The other callbacks are
    // called the same way.
    if (auto changed = props_.onSearchTextChanged) changed(text.toStdString());
  });
  UI::SymbolLeaf* glass = nullptr;
  box_ = UI::Box::make(
      this,
      vstack({.spacing = sectionSpacing, .alignment = UI::Alignment::fill},
             area_.item().frame(std::nullopt, areaHeight).maxSize(UI::infinity).align(UI::Alignment::fill),
             hstack({.spacing = ZelCore::SpacingManager::defaultSpacing},
                    symbol("magnifyingglass", {.size = 14}).into(glass),
                    control(std::unique_ptr<QWidget>(std::move(field))).maxSize(UI::infinity),
                    control(progress_, LoaderView::Props{.size = progressSide}).key("progress").hidden(),
                    control(clear_, ZelIconButton::Props{.buttonLayout = IconButtonLayout::iconOnly,
                                                         .horizontalPadding = 2,
                                                         .icon = "xmark.circle.fill",
                                                         .iconColor = DC::lightGray(),
                                                         .title = "Clear",
                                                         .isTipEnabled = false,
                                                         .action = [this] {
                                                           // Leaves the field alone and just tells the owner;
                                                           // the field changes when the new list arrives
                                                           // through setProps.
                                                           if (auto changed = props_.onSearchTextChanged) changed("");
                                                         }})
                        .key("clear")
                        .hidden())
                 .padding(UI::Edges::horizontal, ZelCore::SpacingManager::medium)
                 .padding(UI::Edges::vertical, ZelCore::SpacingManager::small)
                 .background([this](QPainter& p, const QRectF& r) {
                   RoundedBackground{.borderColor = DC::border(), .cornerRadius = ZelCore::Radius::card}.paint(
                       p, r, Theme::appearanceOf(this));
                 })
                 .padding(UI::Edges::horizontal, searchOuterInset)
                 .key("search")));
  tint(*glass, DC::lightGray());
  // Comes last because it looks up items in box_. It also builds the first area, as
  // areaGeneration_ is still 0, and does so without animation.
  apply(UI::Transaction::none());
}

// The filter comes off before the members are destroyed: a focus event sent to the field during
// the teardown would otherwise reach eventFilter, which reads props_.
AttendeesListView::~AttendeesListView() { search_->removeEventFilter(this); }

// Rows and buttons that stay in place need no new handlers after this: their actions capture the
// widget and read the callback from props_ at the moment of the press.
void AttendeesListView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  apply(tx);
}

// This and the next two answer from the layout items, so they tell what the last apply has set.
bool AttendeesListView::showsSearchRow() const { return box_->item("search")->shown(); }
bool AttendeesListView::showsProgress() const { return box_->item("progress")->shown(); }
bool AttendeesListView::showsClearButton() const { return box_->item("clear")->shown(); }

// The list reduced to what matters for the area, for comparison with shown_. Outside the search
// results the query is replaced by a fixed text, so typing a few spaces over the rows leaves the
// value equal and rebuilds nothing. Under the results the query stays in the value, and the
// suggestions are cut down to the matching ones.
AttendeesList AttendeesListView::areaValue() const {
  AttendeesList value = props_.list;
  // Typing changes the area only where the results follow the query.
  if (value.content() != AttendeesList::Content::searchResults) {
    value.searchText = value.showsAvailabilitySuggestions() ? "" : " ";
  } else {
    value.suggestions = value.filteredSuggestions();
  }
  return value;
}

// Brings the search row and then the area in line with props_. It can be called with an unchanged
// list, in which case the area keeps its generation.
void AttendeesListView::apply(const UI::Transaction& tx) {
  const auto& list = props_.list;
  box_->item("search")->setShown(list.allowsAddingAttendees, tx);
  box_->item("progress")->setShown(list.showsProgress(), tx);
  box_->item("clear")->setShown(list.showsClearButton(), tx);
  const QString text = QString::fromStdString(list.searchText);
  // Writing the same text again would move the cursor to the end and drop the selection, and the
  // text just typed normally comes back here through the props.
  if (search_->text() != text) search_->setText(text);
  AttendeesList value = areaValue();
  // Generation 0 means that no area exists yet, so the first call builds one even if the list
  // equals a default shown_. After that, an equal value changes nothing, a change the rows can
  // take goes to updateRows, and anything else raises the generation, say from 1 to 2.
  if (areaGeneration_ == 0 || !(value == shown_)) {
    // Has to be worked out before shown_ is overwritten, since updatesRowsInPlace compares the new
    // value with the old one.
    const bool inPlace = areaGeneration_ != 0 && updatesRowsInPlace(value);
    shown_ = std::move(value);
    if (inPlace) {
      updateRows(tx);
    } else {
      ++areaGeneration_;
    }
  }
  area_.show(areaGeneration_, [this] { return makeArea(); }, tx);
}

// True when the present rows area has a place for everything in next: the same kind of rows, as
// many attendees as places, and a holder for the suggested times exactly when they are to be
// shown. With three attendees, a renamed one or a new availability state passes; a fourth attendee
// fails and brings a new area.
bool AttendeesListView::updatesRowsInPlace(const AttendeesList& next) const {
  using Content = AttendeesList::Content;
  const Content content = next.content();
  return (content == Content::removableRows || content == Content::plainRows) && shown_.content() == content &&
         next.showsAvailabilitySuggestions() == shown_.showsAvailabilitySuggestions() &&
         next.attendees.size() == rowSlots_.size() && !suggestedTimes_.isNull() == next.showsAvailabilitySuggestions();
}

// Fills or refreshes the places that makeRows has set up, reading the new list from props_. Places
// go by index: place i shows attendee i, so a reordered list of the same length gives the affected
// places new rows.
void AttendeesListView::updateRows(const UI::Transaction& tx) {
  const auto& list = props_.list;
  for (std::size_t i = 0; i < rowSlots_.size() && i < list.attendees.size(); ++i) {
    const RowLook look = rowLook(list.attendees[i]);
    // The maker refers to look, which lives for this turn of the loop, so it must not be kept
    // beyond the call to show.
    rowSlots_[i]->show(look, [this, &look] { return makeRow(look); }, tx);
  }
  // shownTimes_ is empty after makeArea, and an empty optional differs from any vector, so a fresh
  // holder gets its first strip here.
  if (suggestedTimes_ && shownTimes_ != list.availabilitySuggestions) {
    const bool horizontal = list.content() == AttendeesList::Content::removableRows;
    if (retitlesSuggestedTimes(list.availabilitySuggestions, horizontal)) {
      // New times for as many buttons: each batch of availability brings them, and making the
      // strip again costs more than the frame has to spare.
      retitleSuggestedTimes(list.availabilitySuggestions);
    } else {
      QLayout& layout = *suggestedTimes_->layout();
      // takeAt hands over the layout item but leaves the widget a child of the holder, so the
      // widget needs its own removal. It is hidden at once and deleted later, because the action
      // of one of its buttons may be what led here and must be able to return.
      while (const std::unique_ptr<QLayoutItem> item{layout.takeAt(0)}) {
        if (QWidget* former = item->widget()) {
          former->hide();
          former->deleteLater();
        }
      }
      // The layout makes the strip a child of the holder, which owns it from then on; hence the
      // release.
      layout.addWidget(makeSuggestedTimes(horizontal).release());
    }
    shownTimes_ = list.availabilitySuggestions;
  }
}

// Tells whether the present buttons can take the new times. It needs a strip already shown, the
// same number of times, the same direction and each button at rest; going from three times to two,
// or a button that is not at rest, makes a new strip instead.
bool AttendeesListView::retitlesSuggestedTimes(const SuggestedTimes& next, bool horizontal) const {
  if (!shownTimes_ || shownTimes_->size() != next.size() || timeButtons_.size() != next.size()) return false;
  if (timesHorizontal_ != horizontal) return false;
  return std::all_of(timeButtons_.begin(), timeButtons_.end(),
                     [](const TimeButton& button) { return button.row && button.row->isAtRest(); });
}

// Expects retitlesSuggestedTimes to have returned true, as timeButtons_ is indexed by the
// positions in next without a check. The action is replaced along with the texts, or a button
// would show the new time and choose the old one.
void AttendeesListView::retitleSuggestedTimes(const SuggestedTimes& next) {
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  const auto calendar = Platform::Calendar::autoupdatingCurrent();
  for (std::size_t i = 0; i < next.size(); ++i) {
    const TimeButton& button = timeButtons_[i];
    const TimeTexts texts = timeTexts(next[i], now, calendar);
    button.time->setText(texts.time);
    button.reason->setText(texts.reason);
    button.row->setProps(timeButtonProps(texts, choosing(next[i])));
    // The row's size follows its content's, which it holds outside any layout.
    button.row->updateGeometry();
  }
}

// Holds its own copy of the suggestion, since the list it came from is replaced by the next
// setProps while the button may live on.
std::function<void()> AttendeesListView::choosing(const ParticipantAvailabilitySuggestion& suggestion) const {
  return [this, suggestion] {
    if (auto chosen = props_.onAvailabilitySuggestionSelected) chosen(suggestion);
  };
}

// Builds the area for the current content; apply passes it as the maker for area_. It resets the
// records of the rows area even when the new area has no rows, so updatesRowsInPlace can't match
// places that belong to a former one.
std::unique_ptr<QWidget> AttendeesListView::makeArea() {
  // The places of a former rows area go with it.
  rowSlots_.clear();
  suggestedTimes_.clear();
  // Forces updateRows to fill the next holder, even with the same suggestions as before.
  shownTimes_.reset();
  timeButtons_.clear();
  switch (props_.list.content()) {
    case AttendeesList::Content::searchResults: return scrolling(makeResults());
    case AttendeesList::Content::empty: return makeEmpty();
    case AttendeesList::Content::removableRows:
    case AttendeesList::Content::plainRows: return makeRows();
  }
  return nullptr;
}

// Builds one column for the outcome that results() picks. The results are never refreshed in
// place: a change in the list value, such as a new query or the start of an addition, builds them
// again, so whatever is read from the list here can be fixed at build time.
std::unique_ptr<QWidget> AttendeesListView::makeResults() const {
  using namespace UI::Build;
  const auto& list = props_.list;
  std::vector<std::unique_ptr<QWidget>> rows;
  switch (list.results()) {
    case AttendeesList::Results::reconnect: {
      auto reconnect = std::make_unique<EditorPillButton>(EditorPillButton::Props{
          .title = "Reconnect", .textStyle = TextStyle::footnote, .action = [this] {
            if (auto tapped = props_.onReconnectTapped) tapped();
          }});
      // Stays as set for the life of this button; when isReauthenticating changes, the list value
      // differs and a new button is made.
      reconnect->setEnabled(!list.isReauthenticating);
      rows.push_back(messageBox("Reconnect Google account to search people", 2, std::move(reconnect),
                                DC::secondaryBackground(), ZelCore::Radius::row));
      break;
    }
    case AttendeesList::Results::error:
      rows.push_back(messageBox("Could not load people suggestions", 0, nullptr, std::nullopt, ZelCore::Radius::card));
      break;
    case AttendeesList::Results::suggestions:
      for (const auto& suggestion : list.filteredSuggestions()) {
        const std::string name = AttendeesList::shownName(suggestion.displayName, suggestion.email);
        UI::TextLeaf* nameLeaf = nullptr;
        UI::TextLeaf* emailLeaf = nullptr;
        UI::SymbolLeaf* plus = nullptr;
        std::vector<Node> texts;
        texts.push_back(text(QString::fromStdString(name), {.font = customFont(TextStyle::body, FontWeight::medium)}).into(nameLeaf));
        // Given the shown name and not the raw one: with a blank name the e-mail has already
        // become the name, so the second line is left out and emailLeaf stays null.
        if (AttendeesList::showsEmail(name, suggestion.email)) {
          texts.push_back(text(QString::fromStdString(suggestion.email), {.font = customFont(TextStyle::footnote)}).into(emailLeaf));
        }
        auto picture = std::make_unique<AttendeeAvatarView>(AttendeeAvatarView::Props{
            .imageURL = AttendeeAvatarView::url(suggestion.photoURL)});
        // The picture adds nothing for a screen reader, as the row already carries the person's
        // name.
        UI::Accessibility::set(*picture, {.hidden = true});
        auto content = painted(hstack(
            {.spacing = ZelCore::SpacingManager::small}, control(std::move(picture)),
            stack(UI::StackLayout::Kind::vertical, {.spacing = 2, .alignment = UI::Alignment::leading}, std::move(texts))
                .priority(-1),
            spacer(0), symbol("plus.circle.fill", {.size = 15}).into(plus)));
        content->tint(*nameLeaf, DC::neutral());
        if (emailLeaf) content->tint(*emailLeaf, DC::gray());
        content->tint(*plus, DC::customAccent());
        rows.push_back(std::make_unique<PressableRowView>(
            std::move(content), PressableRowView::Props{.accessibleName = QString::fromStdString(name),
                                                        .enabled = list.suggestionsEnabled(),
                                                        .action = [this, suggestion] {
                                                          // The suggestion is captured by value;
                                                          // filteredSuggestions returns a temporary that is
                                                          // gone once the loop ends.
                                                          if (auto chosen = props_.onSuggestionSelected) chosen(suggestion);
                                                        }}));
      }
      break;
    case AttendeesList::Results::nothing: break;
    case AttendeesList::Results::hint: {
      UI::TextLeaf* hint = nullptr;
      auto widget = painted(hstack({}, text(localizedQ("Search for participants to add"), {.font = customFont(TextStyle::subheadline)})
                                           .into(hint),
                                   spacer(0)));
      widget->tint(*hint, DC::gray());
      rows.push_back(std::move(widget));
      break;
    }
  }
  return column(std::move(rows));
}

// The last spacer takes the height left over, which keeps the line at the top of the area.
std::unique_ptr<QWidget> AttendeesListView::makeEmpty() const {
  using namespace UI::Build;
  UI::TextLeaf* line = nullptr;
  auto widget = painted(vstack({.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::fill},
                               hstack({}, text(localizedQ(props_.list.emptyStateKey()), {.font = customFont(TextStyle::callout)}).into(line),
                                      spacer(0)),
                               spacer(0))
                            .padding(UI::Edges::vertical, ZelCore::SpacingManager::medium));
  widget->tint(*line, DC::gray());
  return scrolling(std::move(widget));
}

// Builds the header and a button per suggested time, and records the buttons for later retitling.
// Horizontal goes with removable rows, where the strip stands above the scrolling rows; otherwise
// the buttons are stacked and scroll along with them.
std::unique_ptr<QWidget> AttendeesListView::makeSuggestedTimes(bool horizontal) {
  using namespace UI::Build;
  // Read once for the whole strip, so all day labels are measured from the same moment even if
  // midnight passes meanwhile.
  const Platform::Date now = Platform::Dependency<Platform::DateKey>{}()();
  const auto calendar = Platform::Calendar::autoupdatingCurrent();
  timeButtons_.clear();
  timesHorizontal_ = horizontal;
  std::vector<std::unique_ptr<QWidget>> buttons;
  for (const auto& suggestion : props_.list.availabilitySuggestions) {
    const TimeTexts texts = timeTexts(suggestion, now, calendar);
    UI::SymbolLeaf* clock = nullptr;
    UI::TextLeaf* timeLeaf = nullptr;
    UI::TextLeaf* reasonLeaf = nullptr;
    auto content = painted(hstack({.spacing = ZelCore::SpacingManager::small},
                                  symbol("calendar.badge.clock", {.size = 15}).into(clock),
                                  vstack({.spacing = 2, .alignment = UI::Alignment::leading},
                                         text(texts.time, {.font = customFont(TextStyle::body, FontWeight::medium)}).into(timeLeaf),
                                         text(texts.reason, {.font = customFont(TextStyle::footnote)}).into(reasonLeaf))));
    content->tint(*clock, DC::customAccent());
    content->tint(*timeLeaf, DC::neutral());
    content->tint(*reasonLeaf, DC::gray());
    auto button = std::make_unique<PressableRowView>(std::move(content), timeButtonProps(texts, choosing(suggestion)));
    // Kept in the order of the suggestions, because retitleSuggestedTimes matches button i with
    // suggestion i. The pointers own nothing; the button goes into the strip below.
    timeButtons_.push_back({.row = button.get(), .time = timeLeaf, .reason = reasonLeaf});
    buttons.push_back(std::move(button));
  }
  UI::TextLeaf* header = nullptr;
  const QString title = localizedQ("event_editor.participant_availability.suggested_times");
  std::vector<Node> nodes;
  nodes.push_back(hstack({}, text(title, {.font = horizontal ? customFont(TextStyle::body, FontWeight::medium)
                                                             : customFont(TextStyle::caption, FontWeight::semibold)})
                                 .into(header),
                         spacer(0))
                      .padding(UI::Edges::horizontal, stripInset));
  if (horizontal) {
    std::vector<Node> strip;
    // Each time keeps its whole width; the strip scrolls sideways instead of squeezing them.
    for (auto& button : buttons) strip.push_back(control(std::move(button)).fixedSize());
    auto row = std::make_unique<QWidget>();
    UI::Box::make(row.get(), stack(UI::StackLayout::Kind::horizontal, {.spacing = ZelCore::SpacingManager::medium}, std::move(strip)));
    nodes.push_back(control(scrolling(std::move(row), UI::Axis::horizontal)).maxSize(UI::infinity).align(UI::Alignment::fill));
  } else {
    for (auto& button : buttons) nodes.push_back(control(std::move(button)).maxSize(UI::infinity).align(UI::Alignment::fill));
  }
  auto widget = painted(stack(UI::StackLayout::Kind::vertical, {.spacing = 8, .alignment = UI::Alignment::fill}, std::move(nodes))
                            .padding(UI::Edges::horizontal, horizontal ? stripInset : 0));
  widget->tint(*header, DC::gray());
  return widget;
}

// Gathers what a row displays into one value, by which its place decides whether to remake the
// row. Anything new that a row is to show has to be added here as well, or a change in it would
// leave the old row standing. A missing callback counts as no: without canRemoveAttendee nobody is
// removable.
AttendeesListView::RowLook AttendeesListView::rowLook(const Participant& attendee) const {
  const auto& list = props_.list;
  const bool removable = list.content() == AttendeesList::Content::removableRows;
  return {.attendee = attendee,
          .isOrganizer = props_.isOrganizerAttendee && props_.isOrganizerAttendee(attendee),
          .removable = removable && props_.canRemoveAttendee && props_.canRemoveAttendee(attendee),
          .dotOpacity = list.availabilityDotOpacity(attendee),
          .dotColorHex = list.availabilityDotColorHex(attendee),
          .statusKey = list.availabilityStatusKey(attendee),
          .control = list.availabilityControl(attendee)};
}

std::unique_ptr<QWidget> AttendeesListView::makeRow(const RowLook& look) const {
  const Participant& attendee = look.attendee;
  return std::make_unique<AttendeeRowView>(AttendeeRowView::Props{
      .attendee = attendee,
      .isOrganizer = look.isOrganizer,
      .removable = look.removable,
      .dotOpacity = look.dotOpacity,
      .dotColorHex = look.dotColorHex,
      .statusKey = look.statusKey,
      .control = look.control,
      .onToggleVisibility = [this, attendee] {
        if (auto toggle = props_.onToggleParticipantVisibility) toggle(attendee);
      },
      .onRemove = [this, attendee] {
        if (auto remove = props_.onRemoveAttendee) remove(attendee);
      }});
}

// Sets up empty places first and lets updateRows fill them at the end, so a new area and a
// refreshed one get their rows by the same code.
std::unique_ptr<QWidget> AttendeesListView::makeRows() {
  using namespace UI::Build;
  const auto& list = props_.list;
  const bool removable = list.content() == AttendeesList::Content::removableRows;
  // One place per attendee and one for the suggested times, filled below and later remade one
  // by one as what they show changes.
  std::vector<Node> rows;
  for (std::size_t i = 0; i < list.attendees.size(); ++i) {
    rowSlots_.push_back(std::make_unique<UI::Slot<RowLook>>(*this));
    rows.push_back(filling(rowSlots_.back()->item()));
  }
  // The suggested times sit in a plain holder that takes their height, as they would themselves:
  // it never grows into the rows' space.
  std::unique_ptr<QWidget> times;
  if (list.showsAvailabilitySuggestions()) {
    times = std::make_unique<QWidget>();
    times->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(times.get());  // owned by its widget
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Merely points at the holder, which is moved into the area below; updateRows later reaches
    // the strip's layout through it.
    suggestedTimes_ = times.get();
  }
  std::unique_ptr<QWidget> area;
  if (removable) {
    // The strip stays put above the rows, which scroll on their own.
    std::vector<Node> nodes;
    if (times) nodes.push_back(filling(control(std::move(times))));
    nodes.push_back(control(scrolling(column(std::move(rows), sectionSpacing))).maxSize(UI::infinity, UI::infinity).align(UI::Alignment::fill));
    area = std::make_unique<QWidget>();
    UI::Box::make(area.get(), stack(UI::StackLayout::Kind::vertical, {.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::fill},
                                    std::move(nodes)));
  } else {
    // The times scroll with the rows here, as the first item. Inserting them shifts the nodes but
    // not rowSlots_, whose indexes still match the attendees.
    if (times) rows.insert(rows.begin(), filling(control(std::move(times))));
    area = scrolling(column(std::move(rows)));
  }
  // Must follow the setup of rowSlots_ and suggestedTimes_, which it fills. No animation, as the
  // area itself is new.
  updateRows(UI::Transaction::none());
  return area;
}

// Focus changes are reported and then passed on, so the field still handles them; Return and Enter
// end here and never reach it.
bool AttendeesListView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      if (auto changed = props_.onSearchFocusChanged) changed(event->type() == QEvent::FocusIn);
    } else if (event->type() == QEvent::KeyPress) {
      const auto key = static_cast<QKeyEvent*>(event)->key();
      // Return in the search adds nobody: a person is added by choosing a row.
      if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
  }
  return ControlWidget::eventFilter(watched, event);
}

// A palette stores finished colours and doesn't follow the theme, so this has to run again
// whenever the appearance may have changed. Starting from the field's current palette keeps the
// transparent base set in the constructor.
void AttendeesListView::resolveFieldColours() {
  QPalette palette = search_->palette();
  palette.setColor(QPalette::Text, color(DC::neutral()));
  palette.setColor(QPalette::PlaceholderText, color(DC::gray()));
  search_->setPalette(palette);
}

void AttendeesListView::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  // The field's text follows the appearance, which is known once the list is where it shows.
  resolveFieldColours();
  if (!loadedAvatars_) {
    // Set before the call, so that a show event caused by the callback doesn't ask for the
    // pictures a second time. Later shows skip the request.
    loadedAvatars_ = true;
    if (auto load = props_.onLoadAttendeeAvatars) load();
  }
  // Restores the true state after hideEvent has reported the focus as lost.
  if (auto changed = props_.onSearchFocusChanged) changed(search_->hasFocus());
}

// A hidden list counts as unfocused whatever the field itself says, so the owner isn't left
// believing that a search is still active.
void AttendeesListView::hideEvent(QHideEvent* event) {
  ControlWidget::hideEvent(event);
  if (auto changed = props_.onSearchFocusChanged) changed(false);
}

}  // namespace Vorna
