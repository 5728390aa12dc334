/*
 * Builds the profile page once and then keeps it in step with the feature's store. Typing, taps
 * and focus changes go out as actions; observers gather what the page draws into one value, and
 * render writes it into the controls and picks one of three account sections. Two sheets follow
 * flags of the state, and their buttons answer with actions as well. In the constructor the
 * controls have to exist before fonts, observers and the first action, since all of these reach
 * into them.
 */
#include "app/Sources/Settings/Account/ProfileView.hpp"

#include <cstdint>

#include <QLabel>
#include <QPainter>

#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Settings/Account/AccountDeletionAlertView.hpp"
#include "app/Sources/Settings/Account/AccountRowButton.hpp"
#include "app/Sources/Settings/Account/UnsentRecordsQuestion.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/SheetPresentation.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double profileCaptionSpacing = 6;

// Falls back to the key itself, which is the English text, when there is no localized one.
QString profileText(const LocalizedStringKey& key) { return QString::fromStdString(key.localizedText().value_or(key.key)); }

std::unique_ptr<QLabel> profileLabel(const QString& text, bool wraps = false) {
  auto made = std::make_unique<QLabel>(text);
  made->setWordWrap(wraps);
  made->setAccessibleName(text);
  return made;
}

// Changes the text and the accessible name together, so a screen reader does not go on reading the
// old words. Equal text leaves both alone.
void setProfileLabel(QLabel& label, const QString& text) {
  if (label.text() == text) return;
  label.setText(text);
  label.setAccessibleName(text);
}
}  // namespace

// What the page draws of the feature's state.
struct ProfileView::Shown {
  // The section that stays when neither of the other two applies.
  ProfileView::Section section = ProfileView::Section::signedOut;
  std::string email;
  std::string userName;
  std::string configurationProblem;
  bool isDeleting = false;
  std::optional<std::string> deletionFailure;
  bool operator==(const Shown&) const = default;
};

ProfileView::ProfileView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // The observers and the sheets below read store_, so it is pointed at the given store first,
  // without animation.
  store_.replace(props_.store, UI::Transaction::none());
  const double padding = ZelCore::SpacingManager::defaultPadding;

  // The controls land in the page's members as the tree is built, which lets the code below use
  // them directly. The three account sections start hidden, and render reveals one by its key; the
  // key strings here must stay the same as those in render and shownSection.
  box_ = UI::Box::make(
      this,
      vstack({.spacing = ZelCore::SpacingManager::large, .alignment = UI::Alignment::leading},
             vstack({.spacing = ZelCore::SpacingManager::defaultPadding, .alignment = UI::Alignment::leading},
                    control(profileLabel(profileText("Name"))).into(nameHeading_).accessibility({.header = true}),
                    vstack({.spacing = profileCaptionSpacing, .alignment = UI::Alignment::leading},
                           control(name_, EditorTextField::Props{.field = FieldType::title,
                                                                 .icon = "character.textbox",
                                                                 .placeholder = "Enter your name...",
                                                                 .onChange = [this](const std::string& text) {
                                                                   send(ProfileFeature::UserNameChanged{text});
                                                                 }})
                               .maxSize(UI::infinity)
                               .align(UI::Alignment::fill),
                           control(profileLabel(profileText("This name will appear on your badge"))).into(nameCaption_))
                        .maxSize(UI::infinity))
                 .maxSize(UI::infinity),
             vstack({.spacing = ZelCore::SpacingManager::defaultPadding, .alignment = UI::Alignment::leading},
                    control(profileLabel(profileText("Vorna Account"))).into(accountHeading_).accessibility({.header = true}),
                    vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::leading},
                           control(profileLabel({})).into(email_),
                           control(signOut_, AccountRowButton::Props{.text = "Sign-out",
                                                                     .textColor = DC::neutral(),
                                                                     .action = [this] { signOutTapped(); }})
                               .maxSize(UI::infinity),
                           control(delete_, AccountRowButton::Props{.text = "Delete account",
                                                                    .textColor = DC::red(),
                                                                    .action = [this] { send(ProfileFeature::DeleteButtonTapped{}); }})
                               .maxSize(UI::infinity))
                        .maxSize(UI::infinity)
                        .key("signedIn")
                        .hidden(),
                    vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::leading},
                           control(create_, AccountRowButton::Props{.text = "Create / Connect Account",
                                                                    .textColor = DC::customAccent(),
                                                                    .action = [this] { openTray(); }})
                               .maxSize(UI::infinity),
                           control(profileLabel(profileText("Connect or create a Vorna Account to enable cloud sync between devices."), true))
                               .into(createCaption_)
                               .maxSize(UI::infinity))
                        .maxSize(UI::infinity)
                        .key("signedOut")
                        .hidden(),
                    vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::leading},
                           control(profileLabel(profileText("Cloud accounts are not set up on this computer."), true))
                               .into(notConfigured_)
                               .maxSize(UI::infinity),
                           control(profileLabel({}, true)).into(problem_).maxSize(UI::infinity))
                        .maxSize(UI::infinity)
                        .key("notConfigured")
                        .hidden())
                 .maxSize(UI::infinity),
             spacer())
          .padding(padding));

  // The heading is a label of its own, so the field needs a name for screen readers.
  name_->setAccessibleName(profileText("Enter your name..."));
  tint(*nameHeading_, DC::gray());
  tint(*nameCaption_, DC::gray());
  tint(*accountHeading_, DC::gray());
  tint(*email_, DC::gray());
  tint(*createCaption_, DC::gray());
  tint(*notConfigured_, DC::neutral());
  tint(*problem_, DC::gray());
  // The labels get their fonts nowhere else, so it is called once by hand, now that they exist.
  textScaleChanged();

  // Gathers the drawn values from the store and from the shared sign-in state, for both observers
  // below. Missing configuration goes first: a user who is authenticated while a setting is
  // missing sees the notConfigured section, and the e-mail stays empty.
  const auto shown = [this] {
    const auto& state = store_.state();
    Shown now;
    const auto auth = authState_.value();
    if (!state.isConfigured()) {
      now.section = Section::notConfigured;
    } else if (auth && auth->authenticationState == AuthenticationState::authenticated) {
      now.section = Section::signedIn;
      now.email = auth->email;
    }
    now.userName = state.userName;
    now.configurationProblem = state.configurationProblem;
    now.isDeleting = state.isDeleting;
    now.deletionFailure = state.deletionFailure;
    return now;
  };
  // The first render shows the record's name: a window that focuses the field on showing would
  // keep it from taking the name later.
  send(ProfileFeature::UpdateUserStrings{});
  host_.bind(store_, [shown](const ProfileFeature::State&) { return shown(); },
             [this](const Shown& now, const UI::Transaction& tx) { render(now, tx); });
  // The section and the e-mail come from the shared sign-in state, so a change there renders the
  // page too, through the same gathering step.
  host_.onChange(authState_, [shown](const auto&) { return shown(); },
                 [this](const auto&, const Shown& now, const UI::Transaction& tx) { render(now, tx); });
  // A changed record goes through the store instead of straight to the field, so the field has one
  // source for its text, the state's userName.
  host_.onChange(userInfo_, [](const UserInfo& info) { return info; },
                 [this](const UserInfo&, const UserInfo&, const UI::Transaction&) {
                   send(ProfileFeature::UpdateUserStrings{});
                 });
  host_.onAppear([this] { send(ProfileFeature::UpdateUserStrings{}); });
  // The page's focus and the store's focusedField follow each other, from the first change on.
  name_->entry().installEventFilter(this);
  host_.onChange(store_, [](const ProfileFeature::State& s) { return s.focusedField; },
                 [this](const auto&, const std::optional<ProfileFeature::Field>& now, const UI::Transaction&) { applyFocus(now); });

  UI::presentSheet(
      host_, store_, [](const ProfileFeature::State& s) { return s.showAccountDeletionAlert; },
      [this]() -> std::unique_ptr<QWidget> {
        // The sheet starts with the state of this moment. What changes while it is open reaches it
        // through render.
        const auto& state = store_.state();
        auto alert = std::make_unique<AccountDeletionAlertView>(AccountDeletionAlertView::Props{
            .isDeleting = state.isDeleting,
            .failure = state.deletionFailure,
            .onCancel = [this] { send(ProfileFeature::SetDeletionAlert{false}); },
            .onDelete = [this](const std::string& password) { send(ProfileFeature::DeleteAlertButtonTapped{password}); }});
        // The sheet takes ownership; the page keeps only a handle, for passing on progress and
        // failure.
        deletionAlert_ = alert.get();
        return alert;
      },
      {.closesOnEscape = false}, [this] { send(ProfileFeature::SetDeletionAlert{false}); });
  UI::presentSheet(
      host_, store_, [](const ProfileFeature::State& s) { return s.showUnsentChangesAlert; },
      [this]() -> std::unique_ptr<QWidget> {
        // The description is made once, when the question opens. That is enough because the
        // reducer stores the count in the same step that raises the flag.
        auto alert = std::make_unique<AlertView>(AlertView::Props{
            .dismiss = [this] { send(ProfileFeature::SignOutCancelled{}); },
            .title = std::string(UnsentRecordsQuestion::title),
            .description = UnsentRecordsQuestion::description(store_.state().unsentRecords,
                                                              UnsentRecordsQuestion::Removal::signOut),
            .action = {.title = std::string(UnsentRecordsQuestion::signOutAction),
                       .style = AlertActionStyle::destructive,
                       .handler = [this] {
                         send(ProfileFeature::SignOutAnywayTapped{});
                         // Comes after the action, as the page may not outlive the closing of its
                         // window.
                         if (auto dismiss = props_.dismissWindow) dismiss();
                       }},
            .onCancel = {}});
        unsentAlert_ = alert.get();
        return alert;
      },
      {}, [this] { send(ProfileFeature::SignOutCancelled{}); });
  // A sign-out that found nothing unsent closes the window once its count has answered.
  host_.onChange(store_, [](const ProfileFeature::State& s) { return s.unquestionedSignOuts; },
                 [this](const auto&, const auto&, const UI::Transaction&) {
                   // The callback is copied to a local before the call, so it stays alive even if
                   // closing the window destroys the page and its props.
                   if (auto dismiss = props_.dismissWindow) dismiss();
                 });
  // One chain serves both account sections, since Qt passes over hidden widgets: signed in, Tab
  // goes from the name to sign-out and then to deletion; signed out, from the name to the create
  // button.
  setTabOrder(name_, signOut_);
  setTabOrder(signOut_, delete_);
  setTabOrder(delete_, create_);
}

ProfileView::~ProfileView() {
  // The field loses the focus as the page goes; that is no change for the store.
  name_->entry().removeEventFilter(this);
}

// Both have to change together: actions are sent through props_.store while the page is drawn from
// store_, and with two different stores an edit would not show up here.
void ProfileView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  store_.replace(props_.store, tx);
}

void ProfileView::send(ProfileFeature::Action action) { props_.store.send(std::move(action)); }

void ProfileView::signOutTapped() {
  send(ProfileFeature::SignOutButtonTapped{});
  // The feature counts the unsent records first and asks when there are any; the window closes
  // after the count or the answer.
  if (store_.state().isCountingUnsent || store_.state().showUnsentChangesAlert) return;
  // Reached when neither flag is up after the send, for instance when a count of zero has already
  // been answered by then.
  if (auto dismiss = props_.dismissWindow) dismiss();
}

void ProfileView::openTray() {
  // An opener given by the owner takes precedence, and the checks below then do not apply. Without
  // one the page presents the tray itself.
  if (auto open = props_.openAccountTray) {
    open();
    return;
  }
  // A second tap while the tray is open does nothing, and neither does a tap without configured
  // accounts.
  if (traySheet_.isOpen() || !store_.state().isConfigured()) return;
  // A fresh tray, and store, for each presentation.
  auto tray = std::make_unique<VornaAccountTray>(VornaAccountTray::Props{.close = [this] { traySheet_.dismiss(); }});
  // Taken before the move below, which leaves the unique pointer empty.
  tray_ = tray.get();
  traySheet_ = UI::OverlayHost::of(*this).presentSheet(std::move(tray), {.closesOnEscape = false});
}

// Writes the whole drawn state each time, hidden sections included, so it does not matter which
// value changed or which observer called.
void ProfileView::render(const Shown& shown, const UI::Transaction& tx) {
  // The props replace the earlier ones as a whole, so icon, placeholder and callback are repeated;
  // one left out would be lost at the first render. Typed text makes a round trip: "Ann" is sent,
  // stored in the state and comes back as sourceText, equal to what the field already holds.
  name_->setProps({.field = FieldType::title,
                   .icon = "character.textbox",
                   .placeholder = "Enter your name...",
                   .sourceText = shown.userName,
                   .onChange = [this](const std::string& text) { send(ProfileFeature::UserNameChanged{text}); }},
                  tx);
  // When signed out the e-mail is empty and the line ends after the prefix, but its section is
  // hidden then.
  const QString signedInAs = profileText("Signed-in as ") + QString::fromStdString(shown.email);
  setProfileLabel(*email_, signedInAs);
  setProfileLabel(*problem_, QString::fromStdString(shown.configurationProblem));
  // The section has one value, so just one of these three tests is true. All three use the same
  // transaction, so one section leaves as the other arrives.
  box_->item("signedIn")->setShown(shown.section == Section::signedIn, tx);
  box_->item("signedOut")->setShown(shown.section == Section::signedOut, tx);
  box_->item("notConfigured")->setShown(shown.section == Section::notConfigured, tx);
  // The confirmation holds its own copy of the props, so the progress and the reason of a failure
  // have to be handed to it while it is open. The callbacks are given again for the same reason as
  // the name field's.
  if (deletionAlert_) {
    deletionAlert_->setProps(
        {.isDeleting = shown.isDeleting,
         .failure = shown.deletionFailure,
         .onCancel = [this] { send(ProfileFeature::SetDeletionAlert{false}); },
         .onDelete = [this](const std::string& password) { send(ProfileFeature::DeleteAlertButtonTapped{password}); }},
        tx);
  }
}

// Answers from the sections themselves and not from the store, so it tells what the page shows.
// Signed out is what remains, and is also the answer while all three are hidden.
ProfileView::Section ProfileView::shownSection() const {
  if (box_->item("signedIn")->shown()) return Section::signedIn;
  if (box_->item("notConfigured")->shown()) return Section::notConfigured;
  return Section::signedOut;
}

// Each label keeps the font it was given, so a new text scale means asking customFont again for
// every one. A label added to the page needs its line here.
void ProfileView::textScaleChanged() {
  nameHeading_->setFont(customFont(TextStyle::callout, FontWeight::semibold));
  nameCaption_->setFont(customFont(TextStyle::footnote));
  accountHeading_->setFont(customFont(TextStyle::callout, FontWeight::semibold));
  email_->setFont(customFont(TextStyle::footnote));
  createCaption_->setFont(customFont(TextStyle::footnote));
  notConfigured_->setFont(customFont(TextStyle::body));
  problem_->setFont(customFont(TextStyle::caption));
}

bool ProfileView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &name_->entry() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    const std::optional<ProfileFeature::Field> now =
        event->type() == QEvent::FocusIn ? std::optional(ProfileFeature::Field::userName) : std::nullopt;
    // The comparison stops an echo. When the store asks for the focus, applyFocus moves it,
    // FocusIn arrives here, the store already holds userName, and nothing is sent.
    if (store_.state().focusedField != now) send(ProfileFeature::SetFocusedField{now});
  }
  // The event is only observed and passed on, so the entry still handles its own focus change.
  return ControlWidget::eventFilter(watched, event);
}

void ProfileView::applyFocus(std::optional<ProfileFeature::Field> field) {
  QWidget& entry = name_->entry();
  // This page has one field to focus, so any other value, userNickname included, takes the focus
  // away from the name.
  const bool wanted = field == ProfileFeature::Field::userName;
  // The other half of the echo guard: after a click the entry already has the focus when the
  // store's change comes back, so it is not set again.
  if (wanted && !entry.hasFocus()) {
    entry.setFocus(Qt::OtherFocusReason);
  } else if (!wanted && entry.hasFocus()) {
    entry.clearFocus();
  }
}

void ProfileView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(DC::background()));
}

}  // namespace Vorna
