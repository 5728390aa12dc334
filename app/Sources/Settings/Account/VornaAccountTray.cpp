/*
 * Runs the account sheet: one box holds a column for each stage, and render shows the column that
 * the store's trayStage names. Typing and button presses become actions sent to the store; each
 * new state comes back through the binding to render, which refreshes headers, fields, failure
 * text and buttons. The typed passwords, the password rating and the copied flag live in the view
 * instead, so the handlers that change them call render themselves. The buttons, the Return key
 * and most fields' submit meet in primary(), which asks primaryEnabled() before acting.
 */
#include "app/Sources/Settings/Account/VornaAccountTray.hpp"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include "app/Sources/Components/AlertView.hpp"
#include "app/Sources/Components/AnimatedGradient.hpp"
#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/ExpandedTrayHeaderView.hpp"
#include "app/Sources/Components/ModalButtonsView.hpp"
#include "app/Sources/Components/ModalHeaderView.hpp"
#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Settings/Account/PasswordStrengthIndicator.hpp"
#include "app/Sources/Settings/Account/RecoveryCodeView.hpp"
#include "app/Sources/Settings/Account/UnsentRecordsQuestion.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/AppleSignIn/AppleSignIn.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/SheetPresentation.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using Tray = VornaAccountTrayFeature;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
// The width left between the sheet's two side margins, so wrapped labels, fields and the code card
// line up.
constexpr double trayTextWidth = VornaAccountTray::width - 2 * ZelCore::SpacingManager::large;
constexpr const char* headerGradientEnd = "586AE2";
constexpr double headerGradientDuration = 4;
constexpr double headerSymbolOpacity = 0.25;
// The copy button's change to "Copied".
constexpr auto copySpring = Platform::Animation::spring(0.15, 0.85, 0.25);

// A key without a translation is shown as it is, so the English key doubles as the fallback text.
QString trayText(const LocalizedStringKey& key) { return QString::fromStdString(key.localizedText().value_or(key.key)); }

std::unique_ptr<QLabel> trayLabel(const QString& text) {
  auto made = std::make_unique<QLabel>(text);
  made->setWordWrap(true);
  made->setAccessibleName(text);
  return made;
}

// Strips blanks and line ends from both sides. For two spaces, "AB12" and a space, first is 2 and
// the last kept position is 5, so 5 - 2 + 1 = 4 characters remain. A text of blanks alone returns
// empty early, before npos could enter the arithmetic.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The constructor registers each stage's column under this key and render looks it up by the same
// key, so the strings must differ from one another and from the other keys in the box.
const char* stageKey(Tray::Stage stage) {
  switch (stage) {
    case Tray::Stage::signInOptions: return "signInOptions";
    case Tray::Stage::signIn: return "signIn";
    case Tray::Stage::emailEntry: return "emailEntry";
    case Tray::Stage::emailVerification: return "emailVerification";
    case Tray::Stage::passwordCreation: return "passwordCreation";
    case Tray::Stage::passwordResetRequest: return "passwordResetRequest";
    case Tray::Stage::recoveryCode: return "recoveryCode";
    case Tray::Stage::recoveryCodeRequest: return "recoveryCodeRequest";
    case Tray::Stage::allSet: return "allSet";
  }
  return "signInOptions";
}

const char* stageTitle(Tray::Stage stage) {
  switch (stage) {
    case Tray::Stage::signInOptions: return "Vorna Account";
    case Tray::Stage::signIn: return "Sign In";
    case Tray::Stage::emailEntry: return "New Account Email";
    case Tray::Stage::emailVerification: return "Verify Your Email";
    case Tray::Stage::passwordCreation: return "Create Password";
    case Tray::Stage::passwordResetRequest: return "Reset Password";
    case Tray::Stage::recoveryCode: return "Account Recovery Code";
    case Tray::Stage::recoveryCodeRequest: return "Enter Recovery Code";
    case Tray::Stage::allSet: return "You're All Set";
  }
  return "Vorna Account";
}

// The sign-in form's link: one line at its full width, never cut.
std::unique_ptr<QLabel> linkLabel(const QString& text) {
  // The label is made without text: render writes the link, because its colour depends on the
  // theme.
  auto made = std::make_unique<QLabel>();
  made->setTextFormat(Qt::RichText);
  made->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  made->setFocusPolicy(Qt::StrongFocus);
  made->setWordWrap(false);
  made->setAccessibleName(text);
  made->setCursor(Qt::PointingHandCursor);
  return made;
}

// The first stage's large header: the accent gradient with the person symbol faint over it.
std::unique_ptr<ExpandedTrayHeaderView> firstStageHeader(std::function<void()> close) {
  const ChildView background{"gradient", [] {
                               return std::make_unique<AnimatedGradient>(AnimatedGradient::Props{
                                   .colors = {DC::customAccent(), ZelCore::ThemedColor::same(ZelCore::Color::fromHex(headerGradientEnd))},
                                   .duration = headerGradientDuration,
                                   .startPoint = {0, 1},
                                   .endPoint = {1, 0},
                                   .cornerRadius = 0});
                             }};
  const ChildView illustration{"person", [] {
                                 auto view = std::make_unique<QWidget>();
                                 // Clicks on the symbol pass through to whatever lies beneath it.
                                 view->setAttribute(Qt::WA_TransparentForMouseEvents);
                                 const double side = ExpandedTrayHeaderView::contentSide;
                                 UI::Box::make(view.get(), UI::Build::symbol("person.crop.circle.fill",
                                                                             {.size = side, .color = Theme::white(headerSymbolOpacity)},
                                                                             QSizeF(side, side)));
                                 return view;
                               }};
  return std::make_unique<ExpandedTrayHeaderView>(ExpandedTrayHeaderView::Props{
      .title = LocalizedStringKey("Vorna Account"),
      .description = LocalizedStringKey("Take advantage of Cloud Sync by connecting a Vorna Account to the app."),
      .closeButtonAction = std::move(close),
      .closeButtonStyle = CloseButton::Style::transparent,
      .background = background,
      .backgroundContent = illustration});
}

// render walks this list to show one column and hide the rest. A new stage needs an entry here as
// well as a key, a title and a column in the constructor; left out, its column would stay hidden.
constexpr Tray::Stage allStages[] = {Tray::Stage::signInOptions,       Tray::Stage::signIn,
                                     Tray::Stage::emailEntry,          Tray::Stage::emailVerification,
                                     Tray::Stage::passwordCreation,    Tray::Stage::passwordResetRequest,
                                     Tray::Stage::recoveryCode,        Tray::Stage::recoveryCodeRequest,
                                     Tray::Stage::allSet};
}  // namespace

// The tray makes its own store with a default state, so each tray starts afresh.
VornaAccountTray::VornaAccountTray(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)), store_(Platform::makeStore<Tray>(Tray::State{})) {
  using namespace UI::Build;
  setFocusPolicy(Qt::StrongFocus);
  ref_.replace(store_, UI::Transaction::none());
  // Builds a text field in the tray's common width whose submit acts like the primary button.
  // render later gives the address fields complete new props, among them a different submit for
  // the sign-in address.
  const auto field = [this](EditorTextField*& out, FieldType type, const char* placeholder, bool secure,
                            std::function<void(const std::string&)> onChange) {
    return control(out, EditorTextField::Props{.field = type,
                                               .placeholder = placeholder,
                                               .securedField = secure,
                                               .onChange = std::move(onChange),
                                               .onSubmit = [this](const std::string&) { primary(); }})
        .maxSize(trayTextWidth)
        .align(UI::Alignment::fill);
  };
  const auto setEmail = [this](const std::string& text) { send(Tray::SetEmail{text}); };
  // Wraps a stage's children in a column that starts hidden; render decides which one appears.
  const auto stage = [](Tray::Stage shown, double spacing, UI::Alignment alignment, auto&&... children) {
    return vstack({.spacing = spacing, .alignment = alignment}, std::forward<decltype(children)>(children)...)
        .maxSize(UI::infinity)
        .key(stageKey(shown))
        .hidden();
  };
  // A row of the first stage. Its press moves straight to the target stage, which is why that
  // stage needs no primary button.
  const auto option = [this](PickerButton*& out, const char* title, const char* symbol, Stage target) {
    return control(out, PickerButton::Props{.icon = symbol,
                                            .iconColor = DC::gray(),
                                            .title = LocalizedStringKey(title),
                                            .titleColor = DC::neutral(),
                                            .action = [this, target] { send(Tray::UpdateStage{target}); }})
        .maxSize(UI::infinity);
  };
  constexpr double large = ZelCore::SpacingManager::large;
  constexpr double medium = ZelCore::SpacingManager::medium;

  // The member pointers are filled while this tree is built. The tints, fonts and binding below
  // use them, so they must stay after it.
  box_ = UI::Box::make(
      this,
      vstack({.spacing = large, .alignment = UI::Alignment::fill},
             // The first stage's header reaches the sheet's edges; the others sit inside its margins.
             control(firstStageHeader([this] {
               if (auto close = props_.close) close();
             }))
                 .into(expandedHeader_)
                 .key("expandedHeader"),
             control(header_, ModalHeaderView::Props{.title = "Vorna Account"})
                 .padding(UI::Edges::top, large)
                 .padding(UI::Edges::horizontal, large)
                 .key("modalHeader")
                 .hidden(),
             vstack({.spacing = large, .alignment = UI::Alignment::center},
                    // The third-party sign-in's place says it is not offered here.
                    stage(Stage::signInOptions, medium, UI::Alignment::fill,
                          control(trayLabel(trayText(std::string(Platform::AppleSignIn::NotAvailable::message))))
                              .into(appleNote_)
                              .maxSize(trayTextWidth),
                          option(create_, "Create New Account", "plus.app.fill", Stage::emailEntry),
                          option(logIn_, "Log-in to Existing Account", "key.fill", Stage::signIn)),
                    stage(Stage::signIn, large, UI::Alignment::center, field(email_, FieldType::email, "Email", false, setEmail),
                          vstack({.spacing = medium, .alignment = UI::Alignment::leading},
                                 field(password_, FieldType::password, "Password", true,
                                       [this](const std::string& text) {
                                         // The password does not go into the store's state, so no
                                         // state change would follow from typing it. Rendering by
                                         // hand lets Continue react to the field becoming filled
                                         // or empty.
                                         typedPassword_ = text;
                                         render(store_.state(), UI::Transaction::none());
                                       }),
                                 control(linkLabel(trayText("Forgot your password?"))).into(forgot_))
                              .maxSize(UI::infinity)),
                    stage(Stage::emailEntry, large, UI::Alignment::center,
                          field(newEmail_, FieldType::email, "Email", false, setEmail)),
                    stage(Stage::emailVerification, large, UI::Alignment::leading,
                          control(trayLabel(trayText("A verification code has been sent to your email. Enter it below to verify your account.")))
                              .into(verification_)
                              .maxSize(trayTextWidth)),
                    stage(Stage::passwordCreation, large, UI::Alignment::center,
                          field(newPassword_, FieldType::newPassword, "Password", true,
                                [this](const std::string& text) {
                                  // Kept in the view like the sign-in password. The rating feeds
                                  // the indicator and has no say in whether the form can be
                                  // submitted.
                                  typedNewPassword_ = text;
                                  strength_ = PasswordStrength::rate(text);
                                  // The rating glides to its new place with the account screens' spring.
                                  render(store_.state(), UI::Transaction{Tray::stageSpring});
                                }),
                          control(indicator_, PasswordStrengthIndicator::Props{}).maxSize(trayTextWidth).align(UI::Alignment::fill)),
                    stage(Stage::passwordResetRequest, large, UI::Alignment::leading,
                          field(resetEmail_, FieldType::email, "Your Email", false, setEmail),
                          control(trayLabel(trayText("We will send you an email with the instructions for you to reset your password.")))
                              .into(resetText_)
                              .maxSize(trayTextWidth),
                          control(trayLabel(trayText("We have sent you an email with the instructions to reset your password.")))
                              .into(resetSent_)
                              .maxSize(trayTextWidth)
                              .key("resetSent")
                              .hidden()),
                    stage(Stage::recoveryCode, large, UI::Alignment::center,
                          control(codeCard_, RecoveryCodeView::Props{.width = trayTextWidth}).maxSize(trayTextWidth).align(UI::Alignment::fill)),
                    stage(Stage::recoveryCodeRequest, large, UI::Alignment::leading,
                          field(codeEntry_, FieldType::recoveryCode, "Your Recovery Code", false,
                                [this](const std::string& text) { send(Tray::SetRecoveryCode{text}); }),
                          control(trayLabel(trayText("You were provided a recovery code when you created your account.")))
                              .into(codeRequestText_)
                              .maxSize(trayTextWidth)),
                    stage(Stage::allSet, large, UI::Alignment::leading,
                          control(trayLabel(trayText("Your account has been successfully set up!"))).into(allSet_).maxSize(trayTextWidth)),
                    // Why the last try failed: the banner shows only its title.
                    control(trayLabel({})).into(failure_).maxSize(trayTextWidth).key("failure").hidden(),
                    control(buttons_, ModalButtonsView::Props{}).maxSize(UI::infinity).align(UI::Alignment::fill))
                 .padding(UI::Edges::horizontal, large)
                 .padding(UI::Edges::bottom, large)));
  // The link's target is not looked at: activating it, by mouse or keyboard, means a password
  // reset.
  connect(forgot_, &QLabel::linkActivated, this, [this] { send(Tray::UpdateStage{Tray::Stage::passwordResetRequest}); });
  tint(*appleNote_, DC::gray());
  tint(*verification_, DC::gray());
  tint(*resetText_, DC::gray());
  tint(*resetSent_, DC::green());
  tint(*codeRequestText_, DC::gray());
  tint(*allSet_, DC::gray());
  tint(*failure_, DC::red());
  // Called here for the first fonts, since the labels were made without them.
  textScaleChanged();
  setFixedWidth(width);
  // The selector returns the whole state because render reads most of it. It must be bound after
  // the box is complete, as render dereferences the controls without checks.
  host_.bind(ref_, [](const Tray::State& state) { return state; },
             [this](const Tray::State& state, const UI::Transaction& tx) { render(state, tx); });
  // The sign-in as another account, or the sign-up, waits here; going on sends the password still
  // in its field.
  UI::presentSheet(
      host_, ref_, [](const Tray::State& s) { return s.showAccountSwitchQuestion; },
      [this]() -> std::unique_ptr<QWidget> {
        // A new alert is made for each presentation, so its wording matches the state at the
        // moment the question opens. The sheet gets ownership; accountSwitchAlert_ merely points
        // at it.
        auto alert = std::make_unique<AlertView>(accountSwitchQuestionProps());
        accountSwitchAlert_ = alert.get();
        return alert;
      },
      {}, [this] { send(Tray::AccountSwitchCancelled{}); });
}

VornaAccountTray::~VornaAccountTray() = default;

// Closing the alert counts as a cancel, the same action that the sheet sends when it is dismissed.
AlertView::Props VornaAccountTray::accountSwitchQuestionProps() {
  AlertView::Props props;
  props.dismiss = [this] { send(Tray::AccountSwitchCancelled{}); };
  // A held sign-up goes on with the new account's password, a held sign-in with the typed one.
  const bool newAccount = store_.state().heldNewAccount;
  props.title = std::string(UnsentRecordsQuestion::title);
  // With 3 unsent records and a held sign-up this reads "3 records exist only on this computer.
  // Creating a new account removes them."
  props.description = UnsentRecordsQuestion::description(
      store_.state().unsentRecords,
      newAccount ? UnsentRecordsQuestion::Removal::newAccount : UnsentRecordsQuestion::Removal::accountSwitch);
  props.action.title =
      std::string(newAccount ? UnsentRecordsQuestion::newAccountAction : UnsentRecordsQuestion::accountSwitchAction);
  props.action.style = AlertActionStyle::destructive;
  // newAccount is captured by value so the answer fits the question that was shown. The password
  // is read only when the button is pressed and comes from the matching field.
  props.action.handler = [this, newAccount] {
    send(Tray::AccountSwitchConfirmed{newAccount ? typedNewPassword_ : typedPassword_});
  };
  return props;
}

// Nothing needs redrawing: close is the one prop used here, and it is read from props_ at the time
// of the call.
void VornaAccountTray::setProps(Props props, const UI::Transaction&) { props_ = std::move(props); }

void VornaAccountTray::send(Tray::Action action) { store_.send(std::move(action)); }

// Shared by render, which greys the button, and primary(), which also serves the Return key. One
// rule for both keeps the keyboard from doing what the button refuses.
bool VornaAccountTray::primaryEnabled(const Tray::State& state) const {
  // While a request runs, a second one cannot be started from the same form.
  if (state.isWorking) return false;
  switch (state.trayStage) {
    // Waits only while both are missing: the service says what is wrong with either.
    case Stage::signIn: return Tray::isValidEmail(state.email) || !typedPassword_.empty();
    case Stage::emailEntry: return Tray::isValidEmail(state.email);
    // The address decides; the password and its strength neither enable nor disable it.
    case Stage::passwordCreation: return Tray::isValidEmail(state.email);
    case Stage::passwordResetRequest: return Tray::isValidEmail(state.email);
    // Blanks alone do not count as a code. Trimming is for this test; the state keeps the text as
    // typed.
    case Stage::recoveryCodeRequest: return !trimmed(state.recoveryCode).empty();
    // Only a copied code goes on: it is the one key of the encrypted records.
    case Stage::recoveryCode: return copied_;
    // Stages without a condition of their own, such as allSet, wait only for running work.
    default: return true;
  }
}

// Turns "go on" into the action for the current stage. It is reached from the button, the Return
// key and a field's submit.
void VornaAccountTray::primary() {
  const auto& state = store_.state();
  // Return and submit arrive here even while the button is disabled, so the rule is checked again.
  if (!primaryEnabled(state)) return;
  switch (state.trayStage) {
    case Stage::signIn: send(Tray::SignIn{typedPassword_}); break;
    // No request is made yet: the address stays in the state, and the account is created from the
    // next stage together with the password.
    case Stage::emailEntry: send(Tray::UpdateStage{Stage::passwordCreation}); break;
    case Stage::passwordCreation: send(Tray::CreateAccount{typedNewPassword_}); break;
    case Stage::passwordResetRequest:
      send(Tray::PasswordResetRequested{});
      break;
    case Stage::recoveryCode: send(Tray::UpdateStage{Stage::allSet}); break;
    case Stage::recoveryCodeRequest: send(Tray::RecoveryCodeSubmitted{}); break;
    case Stage::allSet:
      // Called through a copy, so the function stays alive even if closing replaces props_.
      if (auto close = props_.close) close();
      break;
    // signInOptions goes on through its own rows, and emailVerification offers no step here, so
    // Return does nothing in either.
    default: break;
  }
}

// Two stages name their way back outright: the reset form returns to the sign-in and the code
// request to the address form. For the others the store decides what BackTapped means.
void VornaAccountTray::secondary() {
  const auto stage = store_.state().trayStage;
  switch (stage) {
    case Stage::passwordResetRequest: send(Tray::UpdateStage{Stage::signIn}); break;
    case Stage::recoveryCodeRequest: send(Tray::UpdateStage{Stage::emailEntry}); break;
    default: send(Tray::BackTapped{}); break;
  }
}

// Stages not listed get no automatic focus, although some of them have a field.
void VornaAccountTray::focusStageField(Stage stage) {
  switch (stage) {
    case Stage::signIn: focusLater(email_); break;
    case Stage::emailEntry: focusLater(newEmail_); break;
    case Stage::passwordCreation: focusLater(newPassword_); break;
    default: break;
  }
}

void VornaAccountTray::focusLater(EditorTextField* field) {
  // On the next turn: the stage's fields become visible with this render.
  QMetaObject::invokeMethod(this, [target = QPointer<QWidget>(&field->entry())] {
    // By the time this runs the field may be gone, or the user may have moved to another stage.
    // The guarded pointer covers the first case and the visibility test the second.
    if (target && target->isVisible()) target->setFocus(Qt::OtherFocusReason);
  }, Qt::QueuedConnection);
}

// Brings the whole tray in line with the state and the view's own fields. It runs on state changes
// and on typing alike, so it has to give the same result when called again with nothing new.
void VornaAccountTray::render(const Tray::State& state, const UI::Transaction& tx) {
  // Compared before shown_ is overwritten. Without the test, each keystroke would render and pull
  // the focus back to the stage's first field.
  const bool stageChanged = shown_ != state.trayStage;
  shown_ = state.trayStage;
  for (const Stage stage : allStages) box_->item(stageKey(stage))->setShown(stage == state.trayStage, tx);
  // The first stage's close button closes the tray (its header's own action); in the others it
  // goes back where there is a way back (the forms' own Back does the same) and does nothing elsewhere.
  const bool first = state.trayStage == Stage::signInOptions;
  box_->item("expandedHeader")->setShown(first, tx);
  box_->item("modalHeader")->setShown(!first, tx);
  // The header gets its title and progress from the state on each pass; the seal symbol appears on
  // the last stage alone.
  header_->setProps({.title = stageTitle(state.trayStage),
                     .icon = state.trayStage == Stage::allSet ? std::optional<std::string>("checkmark.seal.fill") : std::nullopt,
                     .isProcessing = state.isWorking,
                     .closeButtonAction = [this] { send(Tray::BackTapped{}); }},
                    tx);
  // Comes after the columns were switched, though the focus itself moves later, from the event
  // loop.
  if (stageChanged) focusStageField(state.trayStage);

  // Props are replaced as a whole, so onChange is given again here; leaving it out would cut the
  // field off from the store. sourceText carries the shared address into the field.
  const auto emailField = [&](EditorTextField& field, const char* placeholder, std::function<void(const std::string&)> onSubmit) {
    field.setProps({.field = FieldType::email,
                    .placeholder = placeholder,
                    .sourceText = state.email,
                    .onChange = [this](const std::string& text) { send(Tray::SetEmail{text}); },
                    .onSubmit = std::move(onSubmit)},
                   tx);
  };
  // One address for every form: what was typed in one is there in the others.
  // Return in the sign-in form's address goes on to the password.
  emailField(*email_, "Email", [this](const std::string&) { focusLater(password_); });
  // In these two forms the address is the sole field, so Return submits the form.
  emailField(*newEmail_, "Email", [this](const std::string&) { primary(); });
  emailField(*resetEmail_, "Your Email", [this](const std::string&) { primary(); });
  indicator_->setProps({.strength = strength_}, tx);
  // The colour is written into the link itself and read from the current accent on each render.
  // The translated words are escaped since they land inside HTML.
  const QString link = QStringLiteral("<a href=\"reset\" style=\"color:%1; text-decoration:none\">%2</a>")
                           .arg(color(DC::customAccent()).name(), trayText("Forgot your password?").toHtmlEscaped());
  // An unchanged link is not set again, which spares the label needless work on each keystroke.
  if (forgot_->text() != link) forgot_->setText(link);
  box_->item("resetSent")->setShown(state.passwordResetSent, tx);
  // A missing message and an empty one are treated alike: the label is cleared and its row hidden,
  // so no gap is left for an old failure.
  const QString failure = QString::fromStdString(state.failureMessage.value_or(""));
  failure_->setText(failure);
  failure_->setAccessibleName(failure);
  box_->item("failure")->setShown(!failure.isEmpty(), tx);
  codeCard_->setProps({.recoveryCode = state.recoveryCode,
                       .hasCopiedRecoveryCode = copied_,
                       .onCopied = [this] {
                         // Set before the render, so the same pass turns the button to "Copied"
                         // and enables Continue. That render also replaces the card's props while
                         // its callback is still running, which the card allows for by calling a
                         // copy.
                         copied_ = true;
                         render(store_.state(), UI::Transaction{copySpring});
                       },
                       .width = trayTextWidth},
                      tx);

  ModalButtonsView::Props buttons;
  // Computed from the state being rendered, so the button greys as soon as work starts.
  buttons.isDisabled = !primaryEnabled(state);
  const auto primaryAction = [this] { primary(); };
  const auto secondaryAction = [this] { secondary(); };
  // A title decides whether a button exists. The first stage and emailVerification set none, while
  // recoveryCode and allSet have no Back button.
  switch (state.trayStage) {
    case Stage::signIn:
    case Stage::emailEntry:
    case Stage::passwordCreation:
      buttons.primaryButtonTitle = LocalizedStringKey("Continue");
      buttons.secondaryButtonTitle = LocalizedStringKey("Back");
      break;
    case Stage::passwordResetRequest:
      buttons.primaryButtonTitle = LocalizedStringKey("Send");
      buttons.secondaryButtonTitle = LocalizedStringKey("Back");
      break;
    case Stage::recoveryCode: buttons.primaryButtonTitle = LocalizedStringKey("Continue"); break;
    case Stage::recoveryCodeRequest:
      buttons.primaryButtonTitle = LocalizedStringKey("Continue");
      buttons.secondaryButtonTitle = LocalizedStringKey("Back");
      break;
    case Stage::allSet: buttons.primaryButtonTitle = LocalizedStringKey("Close"); break;
    default: break;
  }
  // Actions are attached only to buttons that got a title above.
  if (buttons.primaryButtonTitle) buttons.primaryButtonAction = primaryAction;
  if (buttons.secondaryButtonTitle) buttons.secondaryButtonAction = secondaryAction;
  buttons_->setProps(std::move(buttons), tx);
}

// Handles keys that reach the tray itself: Return and Enter act like the primary button, Escape
// like the secondary one.
void VornaAccountTray::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    primary();
  } else if (event->key() == Qt::Key_Escape) {
    secondary();
  } else {
    ControlWidget::keyPressEvent(event);
    // Leaves before accept(), so the base class's verdict on the key stands.
    return;
  }
  // Accepted even when primary() did nothing; otherwise Return or Escape would travel on to the
  // parent widgets.
  event->accept();
}

// Sets the fonts of the labels made in the constructor, which do not follow the text scale by
// themselves. A new label needs its line here.
void VornaAccountTray::textScaleChanged() {
  appleNote_->setFont(customFont(TextStyle::footnote));
  forgot_->setFont(customFont(TextStyle::footnote, FontWeight::medium));
  verification_->setFont(customFont(TextStyle::callout));
  resetText_->setFont(customFont(TextStyle::subheadline));
  resetSent_->setFont(customFont(TextStyle::subheadline));
  codeRequestText_->setFont(customFont(TextStyle::footnote));
  allSet_->setFont(customFont(TextStyle::body, FontWeight::medium));
  failure_->setFont(customFont(TextStyle::footnote, FontWeight::medium));
}

// The width is fixed by the class; the height comes from the box and so follows its content.
QSize VornaAccountTray::sizeHint() const { return {width, box_->sizeHint().height()}; }

QSize VornaAccountTray::minimumSizeHint() const { return {width, box_->minimumSizeHint().height()}; }

bool VornaAccountTray::showsExpandedHeader() const { return box_->item("expandedHeader")->shown(); }

// Fills the whole widget first, so the children are drawn over the theme's background rather than
// over whatever lies behind the tray.
void VornaAccountTray::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(DC::background()));
}

}  // namespace Vorna
