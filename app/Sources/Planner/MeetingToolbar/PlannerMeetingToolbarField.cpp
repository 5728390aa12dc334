/*
 * Shows the planner's people search field and hangs a list of suggestions, errors or prompts below
 * it. Typing, the clear button, a pick and a reconnect are sent to the store as actions; the bound
 * state then comes back through render, which updates the field, the trailing item and an existing
 * list. Focus changes take a second path: reconsider compares whether the list should show with
 * the remembered shouldShow_ and opens or closes the panel when the answer changes. Focus inside
 * the list counts as focus in the field, so moving into the rows keeps it open.
 */
#include "app/Sources/Planner/MeetingToolbar/PlannerMeetingToolbarField.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "app/Sources/Components/LoaderView.hpp"
#include "app/Sources/Components/OverlayListPanel.hpp"
#include "app/Sources/Components/PaintedButton.hpp"
#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/ResizableButtonStyle.hpp"
#include "app/Sources/DesignSystem/RoundedBackground.hpp"
#include "app/Sources/DesignSystem/ZelIcon.hpp"
#include "app/Sources/Planner/EventEditor/AttendeeAvatarView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/Base/StringCatalogue.hpp"
#include "platform/Base/Text.hpp"
#include "platform/UI/Accessibility.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/DesktopSettings.hpp"
#include "platform/UI/Geometry.hpp"
#include "platform/UI/Symbols.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using F = PlannerFeature;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {

constexpr double spinnerSide = 14;
constexpr double suggestionSpacing = 2;
constexpr double suggestionVerticalPadding = 6;

QString meetingText(const char* key) { return QString::fromStdString(Platform::localized(key)); }

// Spaces and newlines alone count as no text: they neither open the list nor bring up the clear
// button.
bool blank(const std::string& text) { return Platform::Text::trimmingWhitespaceAndNewlines(text).empty(); }

// A plain button that is only its symbol: the field's clear button.
class ClearSymbol final : public PaintedButton {
 public:
  explicit ClearSymbol(std::function<void()> tap) : PaintedButton(ResizableButtonStyle::press(), nullptr), tap_(std::move(tap)) {
    setFocusPolicy(Qt::NoFocus);  // the field keeps the focus; Tab passes over it
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(meetingText("Clear search"));
    UI::Accessibility::set(*this, {.label = accessibleName(), .role = QAccessible::Button});
  }
  // The square is as high as a line of body text, rounded up, while the symbol is drawn at the
  // smaller point size in its middle.
  QSize sizeHint() const override {
    const int side = static_cast<int>(std::ceil(lineHeight(customFont(TextStyle::body))));
    return {side, side};
  }

 protected:
  void activated() override {
    if (tap_) tap_();
  }
  void paintContent(QPainter& painter) override {
    const double side = customFont(TextStyle::body).pointSizeF();
    UI::Symbols::draw(painter, "xmark.circle.fill", UI::centred(QRectF(rect()), QSizeF(side, side)),
                      {.size = side, .color = color(DC::lightGray())});
  }

 private:
  std::function<void()> tap_;
};

// A plain button of one footnote line: the reconnect row's "Reconnect".
class TextButton final : public PaintedButton {
 public:
  TextButton(QString text, std::function<void()> tap)
      : PaintedButton(ResizableButtonStyle::press(), nullptr), text_(std::move(text)), tap_(std::move(tap)) {
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text_);
    UI::Accessibility::set(*this, {.label = text_, .role = QAccessible::Button});
  }
  QSize sizeHint() const override {
    const QFont f = customFont(TextStyle::footnote, FontWeight::medium);
    // Both sides are rounded up, so a fraction of a pixel cannot cut the text.
    return {static_cast<int>(std::ceil(textWidth(f, text_))) + 2, static_cast<int>(std::ceil(lineHeight(f)))};
  }

 protected:
  void activated() override {
    if (isEnabled() && tap_) tap_();
  }
  void paintContent(QPainter& painter) override {
    painter.setFont(customFont(TextStyle::footnote, FontWeight::medium));
    painter.setPen(color(DC::neutral()));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text_);
  }
  void paintEvent(QPaintEvent* event) override {
    // The base paints first, so that the focus border lies on top of the button's content.
    PaintedButton::paintEvent(event);
    if (hasFocus()) {
      QPainter painter(this);
      FocusBorder::paint(painter, QRectF(rect()).adjusted(1, 1, -1, -1));
    }
  }

 private:
  QString text_;
  std::function<void()> tap_;
};

}  // namespace

// The panel's content: one of the error row, the reconnect row, the suggestion rows or a prompt,
// 240 wide, on the dark rounded surface. Rebuilt whenever what it shows changes.
class PlannerMeetingToolbarField::SuggestionList final : public OverlayListPanel {
 public:
  // The part of the props that decides what is built. It is kept apart from the callbacks because
  // function objects cannot be compared with each other.
  struct Shows {
    ListContent content = ListContent::prompt;
    std::vector<GooglePersonSuggestion> suggestions;
    bool isReauthenticating = false;
    bool operator==(const Shows&) const = default;
  };
  struct Props {
    Shows shows;
    std::function<void(const GooglePersonSuggestion&)> onSuggestionSelected;
    std::function<void()> onReconnectTapped;
  };

  explicit SuggestionList(Props props) : props_(std::move(props)) {
    setFocusPolicy(Qt::NoFocus);
    rebuild();
  }

  // The new callbacks are always taken over, but the widgets are rebuilt only when the shown data
  // differs. An unneeded rebuild would throw away the rows together with their loaded photos and
  // any keyboard focus in them. The existing buttons read props_ when tapped, so they use the new
  // callbacks without being rebuilt.
  void setProps(Props props) {
    const bool same = props.shows == props_.shows;
    props_ = std::move(props);
    if (!same) rebuild();
  }

  const Shows& shows() const { return props_.shows; }
  // The suggestion rows in order (empty unless they show).
  std::vector<PickerButton*> rows() const { return rows_; }
  // Where Tab from the field goes: the first row, or the reconnect button (null when neither).
  QWidget* firstStop() const {
    // The reconnect button also exists, hidden, in the plain error row, and it is disabled while a
    // sign-in runs. The visibility and enabled tests pass over it in both cases. Visibility is
    // asked relative to the list, so the answer does not depend on the list itself being on
    // screen.
    for (QWidget* w : findChildren<QWidget*>()) {
      if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisibleTo(this) && w->isEnabled()) return w;
    }
    return nullptr;
  }

 private:
  void rebuild() {
    // Both containers hold bare pointers to rows of the old content, so they are emptied before
    // new content is made. suggestionRows fills them again, and paintFallbacks must come after it
    // because it goes through rows_.
    rows_.clear();
    photos_.clear();
    const Shows shows = props_.shows;
    show([this, shows] { return make(shows); });
    paintFallbacks();
    updateGeometry();
  }

  // The person symbol of the rows without a photo yet, in the list's appearance.
  void paintFallbacks() {
    constexpr int scale = 2;  // sharp on high-density screens
    const double side = PickerButton::pictureSide;
    // The image has twice the side in pixels and the painter is scaled to match, so the drawing
    // below keeps its unscaled measures. A side of 20 would give an image 40 pixels wide.
    QImage fallback(static_cast<int>(side) * scale, static_cast<int>(side) * scale, QImage::Format_ARGB32_Premultiplied);
    fallback.fill(Qt::transparent);
    {
      // The inner block ends the painter before the image is handed to the rows; an image should
      // not be shared while a painter is still active on it.
      QPainter painter(&fallback);
      painter.scale(scale, scale);
      AttendeeAvatarView::paint(painter, QRectF(0, 0, side, side), QImage(), side * 5 / 6, *this);
    }
    for (PickerButton* row : rows_) {
      // A row whose photo has arrived is left alone, since this also runs each time the list is
      // shown and would otherwise put the symbol back over the photo.
      if (!photos_.contains(row)) row->setRemoteImage(fallback);
    }
  }

 protected:
  void showEvent(QShowEvent* event) override {
    ControlWidget::showEvent(event);
    paintFallbacks();  // the appearance is known once the list sits in its window
  }

 private:

  // Builds the one widget that fits the content. The texts are keys which meetingText looks up, so
  // a changed wording here needs a matching catalogue entry.
  std::unique_ptr<QWidget> make(const Shows& shows) {
    switch (shows.content) {
      case ListContent::genericError: return message("Could not load people suggestions", false);
      case ListContent::reconnect: return message("Reconnect Google account to search people", true);
      case ListContent::suggestions: return suggestionRows(shows.suggestions);
      case ListContent::prompt: return prompt("Search for participants to add");
      case ListContent::noAccount: return prompt("Connect a Google account to search people");
    }
    return nullptr;
  }

  // A message wrapped within `room`: two lines at the usual text scale, more rather than lost
  // words at a large one, since the list's width stays.
  UI::Build::Node line(const QString& text, TextStyle style, double room, const ZelCore::ThemedColor& colour,
                       UI::TextLeaf*& out) {
    const UI::TextStyle look{.font = customFont(style), .color = color(colour), .lineLimit = 0, .wrapWidth = room};
    // The leaf is also handed out through `out`, because the callers pass it to tint once the row
    // is built.
    return UI::Build::text(text, look).into(out);
  }

  // The error and reconnect rows: the yellow triangle, the message, and for a reconnect its button.
  std::unique_ptr<QWidget> message(const char* key, bool reconnect) {
    using namespace UI::Build;
    auto w = std::make_unique<QWidget>();
    const QString text = meetingText(key);
    UI::TextLeaf* label = nullptr;
    UI::SymbolLeaf* triangle = nullptr;
    const double side = customFont(TextStyle::footnote).pointSizeF();
    auto button = std::make_unique<TextButton>(meetingText("Reconnect"), [this] {
      if (props_.onReconnectTapped) props_.onReconnectTapped();
    });
    // While a sign-in is running the button takes no further taps, which also makes firstStop skip
    // it. Shows includes the flag, so its change rebuilds the row.
    button->setEnabled(!props_.shows.isReauthenticating);
    // What is left for the text after both side paddings, the triangle and the gaps on either side
    // of the text. The reconnect row also gives up one more gap and the button's width. A new item
    // in the row below must be subtracted here too, or the text would wrap too late and the row
    // outgrow the list.
    const double room = listWidth - 2 * ZelCore::SpacingManager::medium - side - 2 * ZelCore::SpacingManager::defaultSpacing -
                        (reconnect ? ZelCore::SpacingManager::defaultSpacing + button->sizeHint().width() : 0);
    const RoundedBackground look{.backgroundColor = reconnect ? std::optional(DC::secondaryBackground()) : std::nullopt,
                                 .borderColor = DC::border(),
                                 .cornerRadius = reconnect ? ZelCore::Radius::row : ZelCore::Radius::card};
    auto row = hstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center},
                      symbol("exclamationmark.triangle.fill", {.size = side, .color = color(DC::yellow())}).into(triangle),
                      line(text, TextStyle::footnote, room, DC::gray(), label),
                      spacer(0), control(std::move(button)).hidden(!reconnect));
    UI::Box::make(w.get(), vstack({.spacing = 0, .alignment = UI::Alignment::fill},
                                  std::move(row)
                                      .padding(UI::Edges::horizontal, ZelCore::SpacingManager::medium)
                                      .padding(UI::Edges::vertical, ZelCore::SpacingManager::defaultSpacing))
                               .frame(listWidth)
                               .background([this, look](QPainter& p, const QRectF& r) {
                                 // The appearance is looked up at each paint, so the surface
                                 // follows a change of colour scheme. The look is captured by
                                 // value because this runs long after the function has returned.
                                 look.paint(p, r, Theme::appearanceOf(this));
                               }));
    tint(*label, DC::gray());
    tint(*triangle, DC::yellow());
    w->setToolTip(text);
    return w;
  }

  std::unique_ptr<QWidget> prompt(const char* key) {
    using namespace UI::Build;
    auto w = std::make_unique<QWidget>();
    const QString text = meetingText(key);
    UI::TextLeaf* label = nullptr;
    // The text's width is the list's less three spacings: the padding on both sides and the gap
    // before the spacer. There is no button, so this content offers Tab nowhere to go.
    UI::Box::make(w.get(), vstack({.spacing = 0, .alignment = UI::Alignment::fill},
                                  hstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center},
                                         line(text, TextStyle::subheadline, listWidth - 2 * ZelCore::SpacingManager::defaultSpacing - ZelCore::SpacingManager::defaultSpacing,
                                              DC::gray(), label),
                                         spacer(0))
                                      .padding(ZelCore::SpacingManager::defaultSpacing))
                               .frame(listWidth)
                               .accessibility({.label = text, .role = QAccessible::StaticText}));
    tint(*label, DC::gray());
    w->setToolTip(text);
    return w;
  }

  std::unique_ptr<QWidget> suggestionRows(const std::vector<GooglePersonSuggestion>& people) {
    using namespace UI::Build;
    auto rows = std::make_unique<QWidget>();
    std::vector<Node> children;
    // Each row's action keeps its own copy of the person, so it does not depend on the list passed
    // in here staying alive.
    for (const GooglePersonSuggestion& person : people) {
      auto row = std::make_unique<PickerButton>(PickerButton::Props{
          // Every row has its person's avatar: the photo once loaded, the person symbol until then
          // and without one.
          .asyncImageURL = AttendeeAvatarView::url(person.photoURL).value_or(QUrl()),
          .buttonStyle = ZelButtonStyle::primary,
          .iconColor = DC::gray(),
          .title = LocalizedStringKey(person.displayName),
          .titleColor = DC::neutral(),
          .description = LocalizedStringKey(person.email),
          .isSelected = false,
          .multiSelect = false,
          .isInsideOverlay = true,
          .autoSizing = true,
          .action = [this, person] {
            if (props_.onSuggestionSelected) props_.onSuggestionSelected(person);
          }});
      // A click leaves the focus in the field; Tab still reaches the row.
      row->setFocusPolicy(Qt::TabFocus);
      const QString name = QString::fromStdString(person.displayName);
      const QString email = QString::fromStdString(person.email);
      row->setAccessibleName(name);
      row->setAccessibleDescription(email);
      UI::Accessibility::set(*row, {.label = name, .role = QAccessible::Button, .description = email});
      // A person whose display name is just the address gets a single line instead of the same
      // text twice.
      row->setToolTip(name == email ? name : name + QStringLiteral("\n") + email);
      if (const auto url = AttendeeAvatarView::url(person.photoURL)) {
        // A photo can arrive after a rebuild has destroyed its row; the guarded pointer is then
        // null and the image is dropped.
        QPointer<PickerButton> target(row.get());
        AttendeeAvatarView::loadImage(*row, *url, [this, target](QImage image) {
          if (!target) return;
          // Noting the row before setting the image keeps paintFallbacks from replacing it, even
          // if the photo comes before rebuild has got that far.
          photos_.insert(target.data());
          target->setRemoteImage(image);
        });
      }
      // The bare pointer has to be taken before the next line moves the row away, after which
      // `row` is null.
      rows_.push_back(row.get());
      children.push_back(control(std::move(row)).maxSize(UI::infinity));
    }
    UI::Box::make(rows.get(), stack(UI::StackLayout::Kind::vertical,
                                    {.spacing = suggestionSpacing, .alignment = UI::Alignment::fill}, std::move(children))
                                  .padding(UI::Edges::vertical, suggestionVerticalPadding));
    return scrolled(std::move(rows), listWidth, listMaxHeight);
  }

  Props props_;
  std::vector<PickerButton*> rows_;
  std::set<const PickerButton*> photos_;  // the rows whose photo has come
};

// Gathers the parts of the state that render, trailing, listContent and shouldShowList depend on.
// When one of them starts to read something more, it belongs here as well, so that the bound value
// reflects the change. Of the account only its presence matters, not which one it is.
PlannerMeetingToolbarField::Shown PlannerMeetingToolbarField::shown(const F::State& s) {
  return {.text = s.plannerMeetingSearchText,
          .suggestions = s.plannerMeetingSuggestions,
          .searching = s.isSearchingPlannerPeople,
          .reauthenticating = s.isReauthenticatingPlannerGoogle,
          .error = s.plannerMeetingSearchError,
          .hasAccount = s.plannerMeetingContext.value().preferredGoogleAccountEmail.has_value()};
}

// Without focus the list stays closed whatever the state holds. With focus, a running search, a
// running sign-in or an error is enough even when the text is blank.
bool PlannerMeetingToolbarField::shouldShowList(bool focused, const F::State& s) {
  if (!focused) return false;
  return !blank(s.plannerMeetingSearchText) || s.isSearchingPlannerPeople || s.isReauthenticatingPlannerGoogle ||
         s.plannerMeetingSearchError.has_value();
}

// The spinner wins over the clear button. With "ann" typed, the field shows the spinner while the
// search runs and the clear button once it has ended.
PlannerMeetingToolbarField::Trailing PlannerMeetingToolbarField::trailing(const F::State& s) {
  if (s.isSearchingPlannerPeople || s.isReauthenticatingPlannerGoogle) return Trailing::spinner;
  if (!blank(s.plannerMeetingSearchText)) return Trailing::clearButton;
  return Trailing::none;
}

// The order decides: an error hides suggestions still held in the state, and suggestions come
// before any hint about the account. With an account, a search for "ann" that found nobody falls
// through to the prompt.
PlannerMeetingToolbarField::ListContent PlannerMeetingToolbarField::listContent(const F::State& s) {
  if (s.plannerMeetingSearchError) {
    return *s.plannerMeetingSearchError == AttendeeSearchError::needsReconnect ? ListContent::reconnect
                                                                               : ListContent::genericError;
  }
  if (!s.plannerMeetingSuggestions.empty()) return ListContent::suggestions;
  // No search would ever answer without an account: say what is missing instead of prompting.
  if (!s.plannerMeetingContext.value().preferredGoogleAccountEmail && !s.isSearchingPlannerPeople &&
      !blank(s.plannerMeetingSearchText)) {
    return ListContent::noAccount;
  }
  return ListContent::prompt;
}

PlannerMeetingToolbarField::PlannerMeetingToolbarField(Store store, QWidget* parent)
    : ControlWidget(parent), store_(std::move(store)) {
  using namespace UI::Build;
  // The widget itself takes no focus; the line edit inside it does, and hasFieldFocus tests for
  // that one.
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto field = std::make_unique<QLineEdit>();
  // The bare pointers to the field, spinner and clear button are taken before their owners are
  // moved into the box below.
  field_ = field.get();
  field_->setFrame(false);
  field_->setPlaceholderText(meetingText("Meet with..."));
  field_->setAccessibleName(field_->placeholderText());
  field_->setAttribute(Qt::WA_MacShowFocusRect, false);
  field_->setFocusPolicy(Qt::StrongFocus);
  // The filter lets this widget see the line edit's Tab presses and focus changes without a
  // subclass of its own.
  field_->installEventFilter(this);
  auto glass = std::make_unique<ZelIcon>(
      ZelIcon::Props{.imageName = "magnifyingglass", .style = TextStyle::body, .color = DC::lightGray()});
  UI::Accessibility::set(*glass, {.hidden = true});
  auto spinner = std::make_unique<LoaderView>(LoaderView::Props{.size = spinnerSide});
  spinner_ = spinner.get();
  spinner_->setAccessibleName(meetingText("Searching people"));
  UI::Accessibility::set(*spinner_, {.label = spinner_->accessibleName(), .role = QAccessible::Animation});
  // Clearing only sends the empty text. The field itself is emptied when the new state reaches
  // render, so the two cannot drift apart.
  auto clear = std::make_unique<ClearSymbol>([this] { store_.send(F::PlannerMeetingSearchTextChanged{""}); });
  clear_ = clear.get();
  // The padding lies inside the field's width, which the toolbar narrows from fieldWidth down to
  // minimumFieldWidth when the planner is narrow.
  box_ = UI::Box::make(
      this, vstack({.spacing = 0, .alignment = UI::Alignment::fill},
                   hstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center},
                          control(std::move(glass)),
                          control(std::move(field)).maxSize(UI::infinity),
                          control(std::move(spinner)).key("spinner").hidden().transition(UI::Transition::identity()),
                          control(std::move(clear)).key("clear").hidden().transition(UI::Transition::identity()))
                       .padding(UI::Edges::horizontal, ZelCore::SpacingManager::medium)
                       .padding(UI::Edges::vertical, ZelCore::SpacingManager::defaultSpacing))
                .maxSize(UI::infinity)
                .background([this](QPainter& p, const QRectF& r) {
                  RoundedBackground{.borderColor = DC::border(), .cornerRadius = ZelCore::Radius::card}.paint(
                      p, r, Theme::appearanceOf(this));
                }));
  restyle();
  // The field's text colours are resolved ones: a switch of the desktop's scheme resolves them again.
  connect(&Platform::UI::DesktopSettings::shared(), &Platform::UI::DesktopSettings::colorSchemeChanged, this,
          [this] { restyle(); });

  // Every edit goes to the store, which is the text's only owner.
  connect(field_, &QLineEdit::textEdited, this,
          [this](const QString& text) { store_.send(F::PlannerMeetingSearchTextChanged{text.toStdString()}); });
  // Binding comes after the box is built, because render works on field_ and looks up the items
  // keyed "spinner" and "clear".
  host_.bind(store_, [](const F::State& s) { return shown(s); },
             [this](const Shown& now, const UI::Transaction& tx) { render(now, tx); });
  // The application's signal is needed besides the field's own focus events, since focus can also
  // leave from a row of the list, which the filter on field_ does not see. The connection is kept
  // so that the destructor can cut it.
  focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget*) { reconsider(); });
}

QSize PlannerMeetingToolbarField::sizeHint() const {
  return {static_cast<int>(fieldWidth), ControlWidget::sizeHint().height()};
}

QSize PlannerMeetingToolbarField::minimumSizeHint() const {
  return {static_cast<int>(minimumFieldWidth), ControlWidget::sizeHint().height()};
}

PlannerMeetingToolbarField::~PlannerMeetingToolbarField() {
  // The children go after this object's members: their focus changes must not reach it.
  disconnect(focusWatch_);
  field_->removeEventFilter(this);
  if (panel_.isOpen()) {
    // The panel is dismissed while the members still exist, since its dismiss callback writes to
    // panel_.
    auto panel = panel_;
    panel_ = {};
    panel.dismiss();
  }
}

// Reads what the built items really show instead of working it out from the state, so it can
// differ from trailing until render has run.
PlannerMeetingToolbarField::Trailing PlannerMeetingToolbarField::shownTrailing() const {
  if (box_->item("spinner")->shown()) return Trailing::spinner;
  if (box_->item("clear")->shown()) return Trailing::clearButton;
  return Trailing::none;
}

// Focus on a row counts as the field's own. Otherwise pressing Tab into the list would make
// reconsider close it under the user.
bool PlannerMeetingToolbarField::hasFieldFocus() const {
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) return false;
  if (focus == field_) return true;
  QWidget* list = panel_.widget();
  return list != nullptr && list->isAncestorOf(focus);
}

void PlannerMeetingToolbarField::render(const Shown& now, const UI::Transaction&) {
  // The state's text is the field's: an edit comes back as the same text; a clear (the button, a
  // pick) replaces what the field shows even while it has the focus.
  const QString text = QString::fromStdString(now.text);
  // The comparison keeps the cursor in place: setText moves it to the end, which would disturb
  // typing in the middle of a word. Setting the text does not emit textEdited either, so nothing
  // is sent back to the store in a loop.
  if (field_->text() != text) field_->setText(text);
  const F::State& state = store_.state();
  const Trailing item = trailing(state);
  box_->item("spinner")->setShown(item == Trailing::spinner, UI::Transaction::none());
  box_->item("clear")->setShown(item == Trailing::clearButton, UI::Transaction::none());
  if (content_) {
    // The props are replaced on every render, but setProps rebuilds only for changed data. The new
    // content may have another height, hence the refit afterwards.
    content_->setProps({.shows = {listContent(state), state.plannerMeetingSuggestions, state.isReauthenticatingPlannerGoogle},
                        .onSuggestionSelected = [this](const GooglePersonSuggestion& p) { picked(p); },
                        .onReconnectTapped = [this] { store_.send(F::ReconnectPlannerGoogleForPeopleTapped{}); }});
    refitList();
  }
  // The text is compared with the last rendered one, not with the field, which already holds a
  // typed edit by now. reconsider has to run before shouldShow_ is tested below; if it has already
  // opened the list, the second showList returns at once.
  const bool textChanged = now.text != lastText_;
  lastText_ = now.text;
  reconsider();
  // A new text reopens a list that an outside press or Escape closed while it should show.
  if (textChanged && shouldShow_) showList();
}

// Acts only when the answer changes. After Escape closes the list, shouldShow_ stays true, so
// further focus events with the same answer do not bring it back.
void PlannerMeetingToolbarField::reconsider() {
  // Focus events can arrive when the store is no longer present, and its state must not be read
  // then.
  if (!store_.isPresent()) return;
  const bool now = shouldShowList(hasFieldFocus(), store_.state());
  if (now == shouldShow_) return;
  shouldShow_ = now;
  if (now) {
    showList();
  } else {
    hideList();
  }
}

void PlannerMeetingToolbarField::showList() {
  // An open panel is not presented twice, and a field that is not visible gets no list; showEvent
  // asks again when it appears.
  if (panel_.isOpen() || window() == nullptr || !isVisible()) return;
  const F::State& state = store_.state();
  auto content = std::make_unique<SuggestionList>(SuggestionList::Props{
      .shows = {listContent(state), state.plannerMeetingSuggestions, state.isReauthenticatingPlannerGoogle},
      .onSuggestionSelected = [this](const GooglePersonSuggestion& p) { picked(p); },
      .onReconnectTapped = [this] { store_.send(F::ReconnectPlannerGoogleForPeopleTapped{}); }});
  content_ = content.get();
  // The list gets its size before it is presented, so that it can be placed by its real measures.
  content->resize(content->sizeHint());
  QPointer<PlannerMeetingToolbarField> self(this);
  // The panel leaves the focus in the field, so typing goes on while the list is open. A press on
  // the field counts as inside and does not close it.
  panel_ = UI::OverlayHost::of(*this).present(
      std::move(content), {.anchor = {.control = this, .side = UI::Placement::bottom, .gap = ZelCore::SpacingManager::defaultSpacing, .follow = true},
                           .takesFocus = false,
                           .takesMouse = true,
                           .closesOnOutsideClick = true,
                           .outsidePressPassesThrough = true,
                           .anchorPressIsInside = true,
                           .closesOnEscape = true,
                           .closesOnDeactivate = true,
                           .onDismiss = [self](UI::DismissReason) {
                             // The callback holds a guarded pointer because the panel may be
                             // dismissed after the field is gone.
                             if (!self) return;
                             // shouldShow_ is left as it is, which is what keeps a list the user
                             // closed from reopening before the text changes.
                             self->panel_ = {};
                           }});
}

void PlannerMeetingToolbarField::hideList() {
  if (!panel_.isOpen()) return;
  // The member is emptied first and a copy is dismissed, so anything that asks during the
  // dismissal already finds no open panel.
  auto panel = panel_;
  panel_ = {};
  panel.dismiss();
}

void PlannerMeetingToolbarField::refitList() {
  if (!panel_.isOpen()) return;
  if (content_) {
    // The list takes its new size first; only then is the panel told that its content changed.
    content_->adjustSize();
  }
  panel_.contentChanged();
}

// The list hangs from the field wherever the toolbar puts it: a move of the field or of any
// widget it sits in places the list again.
void PlannerMeetingToolbarField::picked(const GooglePersonSuggestion& person) {
  store_.send(F::PlannerMeetingPersonSelected{person});
  // A row reached with Tab holds the focus when it is picked, so the focus has to be handed back.
  field_->setFocus(Qt::OtherFocusReason);  // the next name can be typed at once
}

bool PlannerMeetingToolbarField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_) {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Tab goes from the field into the rows of an open list.
      if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && content_ && panel_.isOpen()) {
        // Returning true swallows the Tab, or the line edit would move the focus on again. When
        // the list has no stop, as with a prompt, the key takes its normal course.
        if (QWidget* first = content_->firstStop()) {
          first->setFocus(Qt::TabFocusReason);
          return true;
        }
      }
    } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      // The same change may also be reported by the application's signal; the repeated call does
      // nothing, because the answer is then unchanged.
      reconsider();
    }
    return false;
  }
  return ControlWidget::eventFilter(watched, event);
}

void PlannerMeetingToolbarField::hideEvent(QHideEvent* event) {
  ControlWidget::hideEvent(event);
  // Leaving the screen closes the list; coming back shows it again when it should.
  shouldShow_ = false;
  hideList();
}

void PlannerMeetingToolbarField::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  restyle();  // the appearance is known once the field sits in its window
  // hideEvent left shouldShow_ false, so a list that should show now counts as a change and is
  // opened again.
  reconsider();
}

void PlannerMeetingToolbarField::textScaleChanged() { restyle(); }

// Sets the resolved font and colours on the line edit, which does not look them up itself at paint
// time. It therefore has to run again after a change of text scale or colour scheme and when the
// field is shown. The transparent base lets the rounded background painted by the box show
// through.
void PlannerMeetingToolbarField::restyle() {
  field_->setFont(customFont(TextStyle::body));
  QPalette palette = field_->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Text, color(DC::neutral()));
  palette.setColor(QPalette::PlaceholderText, color(DC::gray()));
  field_->setPalette(palette);
}

}  // namespace Vorna
