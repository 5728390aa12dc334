/*
 * Draws the calendar connections page and turns its clicks into feature actions. The constructor
 * builds the whole widget tree once, with the optional parts hidden, and from then on render
 * brings it up to date. Feature state and the shared calendar list are merged into one Shown
 * value, and a change in either source leads to a render from that value. Clicks leave through
 * send to the store in props_, so the page never edits the state itself and shows a click's result
 * only when new state comes back through the binding.
 */
#include "app/Sources/Settings/ConnectionsSettings/ConnectionsSettingsView.hpp"

#include <QLabel>
#include <QPainter>

#include "app/Sources/Components/LoaderView.hpp"
#include "app/Sources/Components/ZelIconButton.hpp"
#include "app/Sources/Data/Models/CalendarKeys.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Settings/ConnectionsSettings/ConnectedAccountRow.hpp"
#include "app/Sources/Settings/ConnectionsSettings/ConnectionCardButton.hpp"
#include "app/Sources/Settings/SettingsView.hpp"
#include "app/Sources/Settings/SettingsWindow.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/TextLeaf.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double connectionsCaptionSpacing = 6;
constexpr double connectionsFailureSpacing = 2;
constexpr double connectionsLoaderSize = 14;

// Falls back to the key itself when there is no localised text, so an untranslated label shows its
// key's words instead of staying blank.
QString connectionsViewText(const LocalizedStringKey& key) {
  return QString::fromStdString(key.localizedText().value_or(key.key));
}

// The width the captions wrap in on the settings window's page; a page shown at another width
// keeps them to its own as it resizes.
constexpr double pageTextWidth =
    SettingsWindow::width - SettingsView::sidebarWidth - 1 - 2 * ZelCore::SpacingManager::defaultPadding;

// A caption at its full height within the page's width.
UI::Build::Node captionText() {
  // Starts empty: render fills in the text, and resizeEvent replaces the wrap width once the
  // page's real width is known.
  return UI::Build::text({}, {.font = customFont(TextStyle::footnote), .lineLimit = 0, .wrapWidth = pageTextWidth});
}

// The accessible name is copied from the text given here and does not follow a later setText, so
// code that changes the label's text must set the name again, as render does for the failure
// labels.
std::unique_ptr<QLabel> connectionsLabel(const QString& text, bool wraps = false) {
  auto made = std::make_unique<QLabel>(text);
  made->setWordWrap(wraps);
  made->setAccessibleName(text);
  return made;
}
}  // namespace

// What the page draws: the feature's state with the calendar count of each account.
struct ConnectionsSettingsView::Shown {
  // One item for each connected e-mail, in the state's order, with the e-mail as the item's id.
  std::vector<AccountItem> accounts;
  ConnectionsSettingsFeature::Addition addition = ConnectionsSettingsFeature::Addition::idle;
  std::vector<std::string> missingSettings;
  std::optional<ConnectionsSettingsFeature::Failure> failure;
  Platform::CalendarAuthorizationStatus localCalendarStatus = Platform::CalendarAuthorizationStatus::notDetermined;
  std::string localCalendarFolder;
  bool isRequestingLocalCalendars = false;
  // The calendar counts take part in the comparison, so two values with equal feature state still
  // differ when an account's count has changed.
  bool operator==(const Shown&) const = default;
};

// The order matters: the store is set and the tree is built before the host bindings, because
// render uses the widget pointers that building the tree fills in.
ConnectionsSettingsView::ConnectionsSettingsView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)), allCalendars_(SharedKeys::allCalendars) {
  using namespace UI::Build;
  store_.replace(props_.store, UI::Transaction::none());
  const double padding = ZelCore::SpacingManager::defaultPadding;

  auto rows = std::make_unique<Rows>(UI::ListBase::Options{.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::fill});
  // The plain pointer is taken while the unique_ptr still owns the list; further down, the list is
  // moved into the tree and `rows` is left empty.
  rows_ = rows.get();
  // The remove callback copies the e-mail, because `item` is only a reference and the click comes
  // long after this call has returned.
  rows_->makeRow = [this](const AccountItem& item) {
    return new ConnectedAccountRow({.email = item.id,  // owned by the list
                                    .calendarCount = item.calendarCount,
                                    .onRemove = [this, email = item.id] { send(ConnectionsSettingsFeature::RemoveTapped{email}); }});
  };

  // The keys "progress", "signingIn", "failure" and "accounts" are how render and the shows…
  // methods find these parts again, so a key renamed here must be renamed there too. The loader
  // shares a zstack with the add button and therefore lies over its trailing edge instead of
  // taking up room beside it.
  box_ = UI::Box::make(
      this,
      vstack({.spacing = ZelCore::SpacingManager::defaultPadding, .alignment = UI::Alignment::leading},
             control(connectionsLabel(connectionsViewText("Calendar Integrations"))).into(heading_).accessibility({.header = true}),
             vstack({.spacing = ZelCore::SpacingManager::large, .alignment = UI::Alignment::leading},
                    vstack({.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::leading},
                    vstack({.spacing = connectionsCaptionSpacing, .alignment = UI::Alignment::leading},
                           control(local_, ConnectionCardButton::Props{
                                               .image = "calendar",
                                               .imageColor = DC::red(),
                                               .title = connectionsViewText("Connect Apple Calendar").toStdString(),
                                               .action = [this] { send(ConnectionsSettingsFeature::UseLocalCalendarsTapped{}); }})
                               .maxSize(UI::infinity),
                           captionText().into(localCaption_))
                        .maxSize(UI::infinity),
                    vstack({.spacing = connectionsCaptionSpacing, .alignment = UI::Alignment::leading},
                           zstack({.spacing = 0, .alignment = UI::Alignment::trailing},
                                  control(add_, ConnectionCardButton::Props{
                                                    .image = "google-icon",
                                                    .title = connectionsViewText("Add Google Calendar Account").toStdString(),
                                                    .action = [this] { send(ConnectionsSettingsFeature::AddAccountTapped{}); }})
                                      .maxSize(UI::infinity),
                                  control(loader_, LoaderView::Props{.size = connectionsLoaderSize})
                                      .alignVertically(UI::Alignment::center)
                                      .padding(UI::Edges::trailing, padding)
                                      .key("progress")
                                      .hidden())
                               .maxSize(UI::infinity),
                           captionText().into(caption_),
                           hstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::center},
                                  control(connectionsLabel(connectionsViewText("Finish signing in with Google in your browser.")))
                                      .into(signingIn_),
                                  control(cancel_, ZelIconButton::Props{.buttonLayout = IconButtonLayout::iconText,
                                                                        .buttonStyle = IconButtonStyle::normal,
                                                                        .icon = "xmark",
                                                                        .title = "Cancel",
                                                                        .text = LocalizedStringKey("Cancel"),
                                                                        .shortcut = QKeySequence(Qt::Key_Escape),
                                                                        .isTipEnabled = false,
                                                                        .action = [this] { send(ConnectionsSettingsFeature::CancelSignInTapped{}); }}),
                                  spacer())
                               .maxSize(UI::infinity)
                               .key("signingIn")
                               .hidden(),
                           vstack({.spacing = connectionsFailureSpacing, .alignment = UI::Alignment::leading},
                                  control(connectionsLabel({})).into(failureTitle_).maxSize(UI::infinity),
                                  control(connectionsLabel({}, true)).into(failureMessage_).maxSize(UI::infinity))
                               .maxSize(UI::infinity)
                               .key("failure")
                               .hidden())
                        .maxSize(UI::infinity))
                        .maxSize(UI::infinity),
                    vstack({.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::leading},
                           control(connectionsLabel(connectionsViewText("Connected Accounts")))
                               .into(connectedHeading_)
                               .accessibility({.header = true})
                               .padding(UI::Edges::top, padding),
                           control(std::unique_ptr<QWidget>(std::move(rows))).maxSize(UI::infinity))
                        .maxSize(UI::infinity)
                        .key("accounts")
                        .hidden())
                 .maxSize(UI::infinity),
             spacer())
          .padding(padding));

  cancel_->setAccessibleName(connectionsViewText("Cancel"));
  // Label colours are set once here; render changes texts but leaves these tints alone.
  tint(*heading_, DC::gray());
  tint(*caption_, DC::gray());
  tint(*localCaption_, DC::gray());
  tint(*signingIn_, DC::neutral());
  tint(*failureTitle_, DC::red());
  tint(*failureMessage_, DC::red());
  tint(*connectedHeading_, DC::gray());
  // Sets the first fonts through the same method that handles later scale changes, so the two
  // cannot drift apart. It needs the labels built above.
  textScaleChanged();

  // Reads both sources afresh on each call, which lets the two bindings below share it and produce
  // the same value whichever source has changed.
  const auto shown = [this] {
    const auto& state = store_.state();
    // Filled by position, so the order must match the fields of Shown. The accounts start empty
    // and are added by the loop below.
    Shown now{{}, state.addition, state.missingSettings, state.failure, state.localCalendarStatus, state.localCalendarFolder,
              state.isRequestingLocalCalendars};
    // Taken once before the loop, so that all the counts come from the same calendar list.
    const auto calendars = allCalendars_.value();
    for (const std::string& email : state.accounts) {
      now.accounts.push_back({email, ConnectionsSettingsFeature::calendarCount(calendars, email)});
    }
    return now;
  };
  // The state handed to the mapping is ignored, since `shown` reads it from store_.
  host_.bind(store_, [shown](const ConnectionsSettingsFeature::State&) { return shown(); },
             [this](const Shown& now, const UI::Transaction& tx) { render(now, tx); });
  // Calendars can change while the feature's state stays the same, so the counts need this second
  // trigger.
  host_.onChange(allCalendars_, [shown](const auto&) { return shown(); },
                 [this](const auto&, const Shown& now, const UI::Transaction& tx) { render(now, tx); });
  host_.onAppear([this] { send(ConnectionsSettingsFeature::Appeared{}); });
  // Each call places its second widget after the first, giving local, add, cancel. Render
  // continues the chain through the rows' remove buttons.
  setTabOrder(local_, add_);
  setTabOrder(add_, cancel_);
}

// Defaulted here because Shown is a complete type at this point, while the class declaration only
// names it.
ConnectionsSettingsView::~ConnectionsSettingsView() = default;

// Both stores are switched together: send writes to props_.store while the page draws from store_,
// and if they differed, clicks would go to a store that is not on screen.
void ConnectionsSettingsView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  store_.replace(props_.store, tx);
}

// Looks up the store at the time of the click. The callbacks capture only `this`, so those made
// before a setProps still reach the current store.
void ConnectionsSettingsView::send(ConnectionsSettingsFeature::Action action) { props_.store.send(std::move(action)); }

void ConnectionsSettingsView::render(const Shown& shown, const UI::Transaction& tx) {
  // In use, the card only says so; a folder that cannot be used can be asked for again once mended.
  const bool inUse = shown.localCalendarStatus == Platform::CalendarAuthorizationStatus::fullAccess;
  // With full access the card reads "Apple Calendar Connected" and is disabled. With any other
  // status it offers to connect, and is disabled only while a request is out, so a second click
  // cannot send another one.
  local_->setProps({.image = "calendar",
                    .imageColor = DC::red(),
                    .title = connectionsViewText(inUse ? "Apple Calendar Connected" : "Connect Apple Calendar").toStdString(),
                    .disabled = inUse || shown.isRequestingLocalCalendars,
                    .action = [this] { send(ConnectionsSettingsFeature::UseLocalCalendarsTapped{}); }},
                   tx);
  const QString localCaption = QString::fromStdString(
      ConnectionsSettingsFeature::localCalendarsCaption(shown.localCalendarStatus, shown.localCalendarFolder));
  localCaption_->setText(localCaption);
  const bool configured = shown.missingSettings.empty();
  // True for both stages of an addition, signingIn and syncing.
  const bool adding = shown.addition != ConnectionsSettingsFeature::Addition::idle;
  // The whole set of props is given again, since one left out would take its default value. With
  // addition idle but one setting missing, the button is disabled and the caption below names the
  // missing setting instead of inviting the user to add an account.
  add_->setProps({.image = "google-icon",
                  .title = connectionsViewText("Add Google Calendar Account").toStdString(),
                  .disabled = adding || !configured,
                  .action = [this] { send(ConnectionsSettingsFeature::AddAccountTapped{}); }},
                 tx);
  const QString caption = configured ? connectionsViewText("You can add Google accounts to sync you calendar events with the app.")
                                     : QString::fromStdString(ConnectionsSettingsFeature::notConfiguredMessage(shown.missingSettings));
  caption_->setText(caption);
  // The loader spans the whole addition, while the sign-in line with its cancel button covers only
  // the first stage: signingIn shows both, syncing only the loader, idle neither.
  box_->item("progress")->setShown(adding, tx);
  box_->item("signingIn")->setShown(shown.addition == ConnectionsSettingsFeature::Addition::signingIn, tx);
  // When the failure is cleared, the labels keep their last text and only the part around them is
  // hidden.
  if (shown.failure) {
    failureTitle_->setText(connectionsViewText(shown.failure->title));
    failureTitle_->setAccessibleName(failureTitle_->text());
    failureMessage_->setText(QString::fromStdString(shown.failure->message));
    failureMessage_->setAccessibleName(failureMessage_->text());
  }
  box_->item("failure")->setShown(shown.failure.has_value(), tx);

  // Gives a row the same props as makeRow does, including the callback, so an updated row and a
  // new one behave alike.
  rows_->apply(shown.accounts, tx, [this](ConnectedAccountRow& row, const AccountItem& item) {
    row.setProps({.email = item.id,
                  .calendarCount = item.calendarCount,
                  .onRemove = [this, email = item.id] { send(ConnectionsSettingsFeature::RemoveTapped{email}); }});
  });
  box_->item("accounts")->setShown(!shown.accounts.empty(), tx);
  // Redone after the rows are applied, because accounts may have come, gone or moved. With two
  // accounts the order is add, cancel, first remove button, second remove button.
  setTabOrder(add_, cancel_);
  QWidget* previous = cancel_;
  for (ConnectedAccountRow* row : rows()) {
    setTabOrder(previous, row->removeButton());
    previous = row->removeButton();
  }
}

// These four answer from the box's items, which the constructor hides and render then sets, and
// not from the feature's state.
bool ConnectionsSettingsView::showsSigningIn() const { return box_->item("signingIn")->shown(); }
bool ConnectionsSettingsView::showsProgress() const { return box_->item("progress")->shown(); }
bool ConnectionsSettingsView::showsFailure() const { return box_->item("failure")->shown(); }
bool ConnectionsSettingsView::showsAccounts() const { return box_->item("accounts")->shown(); }

// Follows the list's own order of ids. The list owns the rows, so the pointers should be used at
// once and fetched again after a render, which may have removed some.
std::vector<ConnectedAccountRow*> ConnectionsSettingsView::rows() const {
  std::vector<ConnectedAccountRow*> found;
  for (const std::string& id : rows_->ids()) found.push_back(rows_->row(id));
  return found;
}

// Sets the font on every text label made by the constructor, the two captions included, although
// those were already built with one; a label added to the page needs a line here to follow the
// text scale.
void ConnectionsSettingsView::textScaleChanged() {
  heading_->setFont(customFont(TextStyle::callout, FontWeight::semibold));
  caption_->setFont(customFont(TextStyle::footnote));
  localCaption_->setFont(customFont(TextStyle::footnote));
  signingIn_->setFont(customFont(TextStyle::footnote));
  failureTitle_->setFont(customFont(TextStyle::footnote, FontWeight::semibold));
  failureMessage_->setFont(customFont(TextStyle::footnote));
  connectedHeading_->setFont(customFont(TextStyle::callout, FontWeight::semibold));
}

void ConnectionsSettingsView::resizeEvent(QResizeEvent* event) {
  ControlWidget::resizeEvent(event);
  // The padding is taken off both sides, and a page narrower than that gives 0 instead of a
  // negative width. If the padding were 20, a width of 500 would wrap at 460, and a width of 30 at
  // 0.
  const double wrap = std::max(0.0, width() - 2 * ZelCore::SpacingManager::defaultPadding);
  // Checking one caption is enough, as both start with the same wrap width and change together
  // below. Stopping here when nothing has changed also keeps the geometry updates below from
  // setting off one resize after another.
  if (caption_->style().wrapWidth == wrap) return;
  for (UI::TextLeaf* caption : {caption_, localCaption_}) caption->setWrapWidth(wrap);
  // A new wrap width changes how tall the captions are, so the box and then this page must have
  // their size hints read again.
  box_->updateGeometry();
  updateGeometry();
}

// Fills the whole page before the child widgets paint, so they are drawn on top of the background.
void ConnectionsSettingsView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(DC::background()));
}

}  // namespace Vorna
