#include "app/Tests/Settings/Account/ProfileTestSupport.hpp"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include "app/Sources/Components/AlertButton.hpp"
#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/ModalButtonsView.hpp"
#include "app/Sources/Components/ModalHeaderView.hpp"
#include "app/Sources/Components/ZelButton.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Settings/Account/AccountRowButton.hpp"
#include "app/Sources/Settings/Account/PasswordStrength.hpp"
#include "app/Sources/Settings/Account/VornaAccountTray.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/UI/UITesting.hpp"

namespace Vorna::ProfileTesting {
namespace {

using Vorna::Testing::harness;
using Tray = VornaAccountTrayFeature;
using Stage = Tray::Stage;
using Level = PasswordStrength::Level;

constexpr QSize traySize{VornaAccountTray::width, 460};
constexpr const char* code32 = "0123456789ABCDEFGHIJKLMNOPQRSTUV";

struct TrayViewFixture {
  TrayViewFixture() { loadEnglishStrings(); }
  Platform::SharedTesting::TemporaryHome home;
  Platform::TestMainLoop loop;
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  std::shared_ptr<RecordingAccount> account = std::make_shared<RecordingAccount>();
  Platform::DependencyScope scope{[this] {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
    installProfileDependencies(values, account, std::make_shared<CallLog>());
    values.set<Platform::ContinuousClockKey>(clock);
    return values;
  }()};
  int closes = 0;
  void settle() {
    for (int i = 0; i < 3; ++i) {
      loop.runUntilIdle();
      harness().settle();
    }
  }
};

QLineEdit& entryOf(EditorTextField& field) { return *field.findChild<QLineEdit*>(); }

TEST(PasswordStrength, RatesByLengthDigitsOfAnyScriptAndCapitals) {
  struct Case {
    const char* password;
    Level level;
    bool min, number, upper;
  };
  const Case cases[] = {
      {"", Level::poor, false, false, false},
      {"Ab1c", Level::poor, false, true, true},                  // 4 characters
      {"Ab1cd", Level::medium, true, true, true},                // 5
      {"Ab1cde", Level::good, true, true, true},                 // 6
      {"Ab1cdefghij", Level::good, true, true, true},            // 11
      {"Ab1cdefghijk", Level::excellent, true, true, true},      // 12
      {"abcdefghijk1", Level::poor, true, true, false},          // no capital however long
      {"Abcdefghijkl", Level::poor, true, false, true},          // no digit
      {"Abcd\u0663", Level::medium, true, true, true},           // an Arabic-Indic digit
      {"\u01C5bcd1", Level::medium, true, true, true},           // a title-case letter (Lt)
      {"abc!?1", Level::poor, true, true, false},                // symbols are no capitals
      {"Ae\u0301e\u0301e\u03011", Level::medium, true, true, true},  // combining marks count once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    const auto rated = PasswordStrength::rate(c.password);
    EXPECT_EQ(rated.level, c.level);
    EXPECT_EQ(rated.hasMinCharacters, c.min);
    EXPECT_EQ(rated.hasNumber, c.number);
    EXPECT_EQ(rated.hasUppercaseChar, c.upper);
  }
}

TEST(VornaAccountTray, TheFirstStageSaysTheThirdPartySignInIsMissingAndOffersTheTwoWays) {
  TrayViewFixture f;
  VornaAccountTray tray({.close = [&f] { ++f.closes; }});
  harness().show(tray, traySize);
  f.settle();
  EXPECT_EQ(tray.shownStage(), Stage::signInOptions);
  const QStringList texts = harness().texts(tray);
  EXPECT_TRUE(texts.contains("Sign in with Apple is not available on Linux.")) << texts.join("|").toStdString();
  Platform::UI::Testing::click(*tray.createAccountButton());
  f.settle();
  EXPECT_EQ(tray.shownStage(), Stage::emailEntry);
  // Continue waits for an address; Return then runs it.
  EXPECT_FALSE(tray.buttons()->primaryButton()->isEnabled());
  QTest::keyClicks(&entryOf(*tray.findChildren<EditorTextField*>().at(2)), "ada@example.com");
  f.settle();
  EXPECT_TRUE(tray.buttons()->primaryButton()->isEnabled());
  tray.primary();
  f.settle();
  EXPECT_EQ(tray.shownStage(), Stage::passwordCreation);
  QTest::keyClicks(&entryOf(*tray.newPasswordField()), "Ab1cde");
  f.settle();
  EXPECT_EQ(tray.strength().level, Level::good);
  EXPECT_EQ(tray.strengthVerdict()->text(), "Password strength: Good!");
  tray.secondary();
  f.settle();
  EXPECT_EQ(tray.shownStage(), Stage::emailEntry);
  tray.hide();
  f.settle();
}

TEST(VornaAccountTray, TheHeadersCloseButtonClosesTheFirstStageAndGoesBackInTheOthers) {
  TrayViewFixture f;
  VornaAccountTray tray({.close = [&f] { ++f.closes; }});
  harness().show(tray, traySize);
  f.settle();
  const auto closeHeader = [&] {
    ASSERT_EQ(tray.header()->trailing(), ModalHeaderView::Trailing::closeButton);
    Platform::UI::Testing::click(*tray.header()->findChild<CloseButton*>());
    f.settle();
  };
  closeHeader();
  EXPECT_EQ(f.closes, 1);
  EXPECT_EQ(tray.shownStage(), Stage::signInOptions);
  const struct {
    Stage from, to;
  } cases[] = {
      {Stage::signIn, Stage::signInOptions},
      {Stage::emailVerification, Stage::emailEntry},
      {Stage::passwordCreation, Stage::emailEntry},
      {Stage::allSet, Stage::allSet},  // no way back: the close button does nothing
      {Stage::recoveryCode, Stage::recoveryCode},
  };
  for (const auto& c : cases) {
    tray.store().send(Tray::UpdateStage{c.from});
    f.settle();
    closeHeader();
    EXPECT_EQ(tray.shownStage(), c.to) << static_cast<int>(c.from);
  }
  EXPECT_EQ(f.closes, 1);
  tray.hide();
  f.settle();
}

TEST(VornaAccountTray, TheFocusMovesToEachFormsFieldAndReturnInTheAddressGoesOnToThePassword) {
  TrayViewFixture f;
  VornaAccountTray tray({});
  harness().show(tray, traySize);
  tray.activateWindow();
  f.settle();
  Platform::UI::Testing::click(*tray.logInButton());
  f.settle();
  EXPECT_TRUE(entryOf(*tray.emailField()).hasFocus());
  QTest::keyClicks(&entryOf(*tray.emailField()), "ada@example.com");
  QTest::keyClick(&entryOf(*tray.emailField()), Qt::Key_Return);
  f.settle();
  EXPECT_EQ(tray.shownStage(), Stage::signIn);  // Return in the address signs nobody in
  EXPECT_TRUE(entryOf(*tray.passwordField()).hasFocus());
  tray.store().send(Tray::UpdateStage{Stage::signInOptions});
  f.settle();
  Platform::UI::Testing::click(*tray.createAccountButton());
  f.settle();
  EXPECT_TRUE(entryOf(*tray.findChildren<EditorTextField*>().at(2)).hasFocus());
  tray.primary();
  f.settle();
  EXPECT_EQ(tray.shownStage(), Stage::passwordCreation);
  EXPECT_TRUE(entryOf(*tray.newPasswordField()).hasFocus());
  tray.hide();
  f.settle();
}

TEST(VornaAccountTray, TheCodeStaysOnOneLineAndIsCopiedAsASecret) {
  TrayViewFixture f;
  VornaAccountTray tray({});
  tray.store().send(Tray::UpdateRecoveryCode{code32});
  tray.store().send(Tray::UpdateStage{Stage::recoveryCode});
  Platform::Shared(ZelCore::fontFactor).set(1.4);
  harness().show(tray, traySize);
  f.settle();
  EXPECT_EQ(tray.codeLabel()->text(), code32);
  EXPECT_FALSE(tray.codeLabel()->wordWrap());
  EXPECT_LE(tray.codeLabel()->sizeHint().width(), tray.codeLabel()->width());
  Platform::UI::Testing::click(*tray.copyButton());
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->text(), code32);
  EXPECT_EQ(copied->data("x-kde-passwordManagerHint"), QByteArray("secret"));
  EXPECT_EQ(tray.copyButton()->text(), "Copied");
  Platform::Shared(ZelCore::fontFactor).set(1.0);
  tray.hide();
  f.settle();
}

TEST(VornaAccountTray, AnEmptyCodeCannotBeSubmitted) {
  TrayViewFixture f;
  VornaAccountTray tray({});
  tray.store().send(Tray::UpdateStage{Stage::recoveryCodeRequest});
  harness().show(tray, traySize);
  f.settle();
  EXPECT_FALSE(tray.buttons()->primaryButton()->isEnabled());
  QTest::keyClicks(&entryOf(*tray.codeField()), "   ");
  f.settle();
  EXPECT_FALSE(tray.buttons()->primaryButton()->isEnabled());
  tray.primary();
  f.settle();
  EXPECT_FALSE(tray.store().state().isWorking);
  tray.hide();
  f.settle();
}

TEST(VornaAccountTray, SnapshotsOfEveryStageInLightAndDark) {
  const Stage stages[] = {Stage::signInOptions,    Stage::signIn,       Stage::emailEntry,
                          Stage::emailVerification, Stage::passwordCreation, Stage::passwordResetRequest,
                          Stage::recoveryCode,     Stage::recoveryCodeRequest, Stage::allSet};
  const char* names[] = {"sign-in-options", "sign-in",       "email-entry",          "email-verification",
                         "password-creation", "password-reset", "recovery-code", "recovery-code-request", "all-set"};
  for (const double factor : {1.0, 1.4}) {
    for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
      for (std::size_t i = 0; i < std::size(stages); ++i) {
        TrayViewFixture f;
        Platform::Shared(ZelCore::fontFactor).set(factor);
        VornaAccountTray tray({});
        tray.store().send(Tray::SetEmail{"ada@example.com"});
        tray.store().send(Tray::UpdateRecoveryCode{code32});
        tray.store().send(Tray::UpdateStage{stages[i]});
        Theme::setAppearance(tray, appearance);
        harness().show(tray, traySize);
        f.settle();
        if (stages[i] == Stage::passwordCreation) QTest::keyClicks(&entryOf(*tray.newPasswordField()), "abc1");
        f.settle();
        harness().snapshot(tray, std::string("tray-") + names[i] +
                                     (appearance == ZelCore::Appearance::light ? "-light" : "-dark") +
                                     (factor == 1.0 ? "-1.0" : "-1.4"));
        tray.hide();
        f.settle();
        Platform::Shared(ZelCore::fontFactor).set(1.0);
      }
    }
  }
}

}  // namespace
}  // namespace Vorna::ProfileTesting
