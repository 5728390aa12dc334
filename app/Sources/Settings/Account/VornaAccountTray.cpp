#include "app/Sources/Settings/Account/VornaAccountTray.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>

#include "app/Sources/Components/AlertButton.hpp"
#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/ModalButtonsView.hpp"
#include "app/Sources/Components/ModalHeaderView.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Settings/Account/AccountRowButton.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/AppleSignIn/AppleSignIn.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;
using Tray = VornaAccountTrayFeature;
using ZelCore::FontWeight;
using ZelCore::TextStyle;

namespace {
constexpr double trayTextWidth = VornaAccountTray::width - 2 * ZelCore::SpacingManager::large;

QString trayText(const LocalizedStringKey& key) { return QString::fromStdString(key.localizedText().value_or(key.key)); }

std::unique_ptr<QLabel> trayLabel(const QString& text) {
  auto made = std::make_unique<QLabel>(text);
  made->setWordWrap(true);
  made->setAccessibleName(text);
  return made;
}

void setTrayLabel(QLabel& label, const QString& text) {
  if (label.text() == text) return;
  label.setText(text);
  label.setAccessibleName(text);
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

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
    case Tray::Stage::recoveryCode: return "Your Recovery Code";
    case Tray::Stage::recoveryCodeRequest: return "Enter Recovery Code";
    case Tray::Stage::allSet: return "You're All Set";
  }
  return "Vorna Account";
}

constexpr Tray::Stage allStages[] = {Tray::Stage::signInOptions,       Tray::Stage::signIn,
                                     Tray::Stage::emailEntry,          Tray::Stage::emailVerification,
                                     Tray::Stage::passwordCreation,    Tray::Stage::passwordResetRequest,
                                     Tray::Stage::recoveryCode,        Tray::Stage::recoveryCodeRequest,
                                     Tray::Stage::allSet};
}  // namespace

VornaAccountTray::VornaAccountTray(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)), store_(Platform::makeStore<Tray>(Tray::State{})) {
  using namespace UI::Build;
  setFocusPolicy(Qt::StrongFocus);
  ref_.replace(store_, UI::Transaction::none());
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

  box_ = UI::Box::make(
      this,
      vstack({.spacing = ZelCore::SpacingManager::defaultPadding, .alignment = UI::Alignment::leading},
             control(header_, ModalHeaderView::Props{.title = "Vorna Account",
                                                     .icon = "person.crop.circle.fill",
                                                     .closeButtonAction = [this] {
                                                       if (auto close = props_.close) close();
                                                     }})
                 .maxSize(UI::infinity),
             control(trayLabel({})).into(description_).maxSize(trayTextWidth).key("description"),
             // The first stage: the third-party sign-in's place says it is not offered here.
             vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::leading},
                    control(trayLabel(trayText(std::string(Platform::AppleSignIn::NotAvailable::message))))
                        .into(appleNote_)
                        .maxSize(trayTextWidth),
                    control(create_, AccountRowButton::Props{.text = "Create New Account",
                                                             .textColor = DC::customAccent(),
                                                             .action = [this] { send(Tray::UpdateStage{Tray::Stage::emailEntry}); }})
                        .maxSize(UI::infinity),
                    control(logIn_, AccountRowButton::Props{.text = "Log-in to Existing Account",
                                                            .textColor = DC::neutral(),
                                                            .action = [this] { send(Tray::UpdateStage{Tray::Stage::signIn}); }})
                        .maxSize(UI::infinity))
                 .maxSize(UI::infinity)
                 .key("signInOptions")
                 .hidden(),
             vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::leading},
                    field(email_, FieldType::email, "Email", false, setEmail),
                    field(password_, FieldType::password, "Password", true,
                          [this](const std::string& text) {
                            typedPassword_ = text;
                            render(store_.state(), UI::Transaction::none());
                          }),
                    control(forgot_, AccountRowButton::Props{.text = "Forgot your password?",
                                                             .textColor = DC::customAccent(),
                                                             .action = [this] {
                                                               send(Tray::UpdateStage{Tray::Stage::passwordResetRequest});
                                                             }})
                        .maxSize(UI::infinity))
                 .maxSize(UI::infinity)
                 .key("signIn")
                 .hidden(),
             vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::leading},
                    field(newEmail_, FieldType::email, "Email", false, setEmail))
                 .maxSize(UI::infinity)
                 .key("emailEntry")
                 .hidden(),
             vstack({.spacing = 0}).key("emailVerification").hidden(),
             vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::leading},
                    field(newPassword_, FieldType::newPassword, "Password", true,
                          [this](const std::string& text) {
                            typedNewPassword_ = text;
                            strength_ = PasswordStrength::rate(text);
                            render(store_.state(), UI::Transaction::none());
                          }),
                    control(trayLabel({})).into(verdict_).maxSize(trayTextWidth),
                    control(trayLabel({})).into(criteria_).maxSize(trayTextWidth).key("criteria"))
                 .maxSize(UI::infinity)
                 .key("passwordCreation")
                 .hidden(),
             vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::leading},
                    field(resetEmail_, FieldType::email, "Your Email", false, setEmail),
                    control(trayLabel({})).into(resetText_).maxSize(trayTextWidth))
                 .maxSize(UI::infinity)
                 .key("passwordResetRequest")
                 .hidden(),
             vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::leading},
                    control(trayLabel(trayText("KEEP SAFE"))).into(keepSafe_),
                    control(trayLabel({})).into(code_),
                    control(copy_, AccountRowButton::Props{.text = "Copy",
                                                           .textColor = DC::customAccent(),
                                                           .action = [this] { copyCode(); }})
                        .maxSize(UI::infinity))
                 .maxSize(UI::infinity)
                 .key("recoveryCode")
                 .hidden(),
             vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::leading},
                    field(codeEntry_, FieldType::recoveryCode, "Account Recovery Code", false,
                          [this](const std::string& text) { send(Tray::SetRecoveryCode{text}); }))
                 .maxSize(UI::infinity)
                 .key("recoveryCodeRequest")
                 .hidden(),
             vstack({.spacing = ZelCore::SpacingManager::defaultSpacing, .alignment = UI::Alignment::leading},
                    control(trayLabel(trayText("Your account has been successfully set up!"))).into(allSet_))
                 .maxSize(UI::infinity)
                 .key("allSet")
                 .hidden(),
             control(buttons_, ModalButtonsView::Props{}).maxSize(UI::infinity))
          .padding(ZelCore::SpacingManager::large));
  code_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  code_->setWordWrap(false);
  tint(*description_, DC::gray());
  tint(*appleNote_, DC::gray());
  tint(*keepSafe_, DC::red());
  tint(*code_, DC::neutral());
  tint(*resetText_, DC::gray());
  tint(*allSet_, DC::gray());
  tint(*criteria_, DC::gray());
  textScaleChanged();
  setFixedWidth(width);
  host_.bind(ref_, [](const Tray::State& state) { return state; },
             [this](const Tray::State& state, const UI::Transaction& tx) { render(state, tx); });
}

VornaAccountTray::~VornaAccountTray() = default;

void VornaAccountTray::setProps(Props props, const UI::Transaction&) { props_ = std::move(props); }

void VornaAccountTray::send(Tray::Action action) { store_.send(std::move(action)); }

bool VornaAccountTray::primaryEnabled(const Tray::State& state) const {
  if (state.isWorking) return false;
  switch (state.trayStage) {
    case Stage::signIn: return Tray::isValidEmail(state.email) && !typedPassword_.empty();
    case Stage::emailEntry: return Tray::isValidEmail(state.email);
    case Stage::passwordCreation: return !typedNewPassword_.empty();
    case Stage::passwordResetRequest: return Tray::isValidEmail(state.email);
    case Stage::recoveryCodeRequest: return !trimmed(state.recoveryCode).empty();
    default: return true;
  }
}

void VornaAccountTray::primary() {
  const auto& state = store_.state();
  if (!primaryEnabled(state)) return;
  switch (state.trayStage) {
    case Stage::signIn: send(Tray::SignIn{typedPassword_}); break;
    case Stage::emailEntry: send(Tray::UpdateStage{Stage::passwordCreation}); break;
    case Stage::passwordCreation: send(Tray::CreateAccount{typedNewPassword_}); break;
    case Stage::passwordResetRequest:
      send(Tray::PasswordResetRequested{});
      break;
    case Stage::recoveryCode: send(Tray::UpdateStage{Stage::allSet}); break;
    case Stage::recoveryCodeRequest: send(Tray::RecoveryCodeSubmitted{}); break;
    case Stage::allSet:
      if (auto close = props_.close) close();
      break;
    default: break;
  }
}

void VornaAccountTray::secondary() {
  const auto stage = store_.state().trayStage;
  switch (stage) {
    case Stage::passwordResetRequest: send(Tray::UpdateStage{Stage::signIn}); break;
    case Stage::recoveryCodeRequest: send(Tray::UpdateStage{Stage::emailEntry}); break;
    default: send(Tray::BackTapped{}); break;
  }
}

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
    if (target && target->isVisible()) target->setFocus(Qt::OtherFocusReason);
  }, Qt::QueuedConnection);
}

void VornaAccountTray::copyCode() {
  // Marked as a secret, so clipboard histories do not keep the key of every encrypted record.
  auto mime = std::make_unique<QMimeData>();
  mime->setText(QString::fromStdString(store_.state().recoveryCode));
  mime->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
  QGuiApplication::clipboard()->setMimeData(mime.release());  // the clipboard owns it
  copied_ = true;
  render(store_.state(), UI::Transaction::none());
}

void VornaAccountTray::render(const Tray::State& state, const UI::Transaction& tx) {
  const bool stageChanged = shown_ != state.trayStage;
  shown_ = state.trayStage;
  for (const Stage stage : allStages) box_->item(stageKey(stage))->setShown(stage == state.trayStage, tx);
  // The first stage's close button closes the tray; in the others it goes back where there is a
  // way back (the forms' own Back does the same) and does nothing elsewhere.
  const bool first = state.trayStage == Stage::signInOptions;
  header_->setProps({.title = stageTitle(state.trayStage),
                     .icon = "person.crop.circle.fill",
                     .isProcessing = state.isWorking,
                     .closeButtonAction = [this, first] {
                       if (first) {
                         if (auto close = props_.close) close();
                       } else {
                         send(Tray::BackTapped{});
                       }
                     }},
                    tx);
  if (stageChanged) focusStageField(state.trayStage);
  QString description;
  switch (state.trayStage) {
    case Stage::signInOptions: description = trayText("Take advantage of Cloud Sync by connecting a Vorna Account to the app."); break;
    case Stage::emailVerification:
      description = trayText("A verification code has been sent to your email. Enter it below to verify your account.");
      break;
    case Stage::recoveryCode: description = trayText("recoveryCodeExplanation"); break;
    case Stage::recoveryCodeRequest: description = trayText("You were provided a recovery code when you created your account."); break;
    case Stage::passwordResetRequest:
      description = trayText("We will send you an email with the instructions for you to reset your password.");
      break;
    default: break;
  }
  setTrayLabel(*description_, description);
  box_->item("description")->setShown(!description.isEmpty(), tx);

  email_->setProps({.field = FieldType::email, .placeholder = "Email", .sourceText = state.email,
                    .onChange = [this](const std::string& text) { send(Tray::SetEmail{text}); },
                    // Return in the sign-in form's address goes on to the password.
                    .onSubmit = [this](const std::string&) { focusLater(password_); }},
                   tx);
  const auto level = strength_.level;
  const auto levelColour = level == PasswordStrength::Level::poor     ? DC::red()
                           : level == PasswordStrength::Level::medium ? DC::yellow()
                                                                      : DC::green();
  setTrayLabel(*verdict_, trayText("Password strength: ") + trayText(std::string(PasswordStrength::label(level))));
  tint(*verdict_, levelColour);
  const auto criterion = [](bool met, const char* text) {
    return QString::fromUtf8(met ? "✓ " : "✗ ") + trayText(text);
  };
  setTrayLabel(*criteria_, criterion(strength_.hasMinCharacters, "5 characters minimum") + "\n" +
                               criterion(strength_.hasNumber, "one number") + "\n" +
                               criterion(strength_.hasUppercaseChar, "one uppercase character"));
  box_->item("criteria")->setShown(level == PasswordStrength::Level::poor || level == PasswordStrength::Level::medium, tx);
  setTrayLabel(*resetText_, state.passwordResetSent
                                ? trayText("We have sent you an email with the instructions to reset your password.")
                                : QString());
  setTrayLabel(*code_, QString::fromStdString(state.recoveryCode));
  code_->setAccessibleName(trayText("Recovery code"));
  code_->setAccessibleDescription(QString::fromStdString(state.recoveryCode));
  copy_->setProps({.text = copied_ ? "Copied" : "Copy", .textColor = DC::customAccent(), .action = [this] { copyCode(); }}, tx);

  ModalButtonsView::Props buttons;
  buttons.isDisabled = !primaryEnabled(state);
  const auto primaryAction = [this] { primary(); };
  const auto secondaryAction = [this] { secondary(); };
  switch (state.trayStage) {
    case Stage::signIn: buttons.primaryButtonTitle = LocalizedStringKey("Sign In"); break;
    case Stage::emailEntry: buttons.primaryButtonTitle = LocalizedStringKey("Continue"); break;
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
  if (buttons.primaryButtonTitle) buttons.primaryButtonAction = primaryAction;
  if (buttons.secondaryButtonTitle) buttons.secondaryButtonAction = secondaryAction;
  buttons_->setProps(std::move(buttons), tx);
}

void VornaAccountTray::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    primary();
  } else if (event->key() == Qt::Key_Escape) {
    secondary();
  } else {
    ControlWidget::keyPressEvent(event);
    return;
  }
  event->accept();
}

void VornaAccountTray::textScaleChanged() {
  description_->setFont(customFont(TextStyle::callout));
  appleNote_->setFont(customFont(TextStyle::footnote));
  verdict_->setFont(customFont(TextStyle::footnote));
  criteria_->setFont(customFont(TextStyle::footnote));
  resetText_->setFont(customFont(TextStyle::footnote));
  keepSafe_->setFont(customFont(TextStyle::caption, FontWeight::bold));
  code_->setFont(customFont(TextStyle::callout, FontWeight::semibold));
  allSet_->setFont(customFont(TextStyle::body));
}

void VornaAccountTray::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(DC::background()));
}

}  // namespace Vorna
