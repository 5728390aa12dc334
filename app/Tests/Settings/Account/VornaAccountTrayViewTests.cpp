/*
 * Drives the account tray as a shown widget and checks its stages, headers, forms, colours and
 * texts, after a table test of the password rating on its own. A tray test builds the fixture
 * first and the tray second, so the tray is destroyed while the dependencies it runs on are still
 * in place. Stages are reached by clicks and typed keys or by actions sent to the tray's store;
 * f.settle() then lets the widgets catch up before they are read. Tests that change the shared
 * font factor set it back to 1.0, and the tray tests end by hiding the tray and settling once
 * more.
 */
#include "app/Tests/Settings/Account/ProfileTestSupport.hpp"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include "app/Sources/Components/AlertButton.hpp"
#include "app/Sources/Components/AnimatedGradient.hpp"
#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Components/ExpandedTrayHeaderView.hpp"
#include "app/Sources/Components/ModalButtonsView.hpp"
#include "app/Sources/Components/ModalHeaderView.hpp"
#include "app/Sources/Components/PickerButton.hpp"
#include "app/Sources/Components/ZelButton.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Settings/Account/AccountRowButton.hpp"
#include "app/Sources/Settings/Account/PasswordStrength.hpp"
#include "app/Sources/Settings/Account/PasswordStrengthIndicator.hpp"
#include "app/Sources/Settings/Account/RecoveryCodeView.hpp"
#include "app/Sources/Settings/Account/VornaAccountTray.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/FontFactor.hpp"
#include "platform/Concurrency/TestClock.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/UI/Animator.hpp"
#include "platform/UI/UITesting.hpp"

namespace Vorna::ProfileTesting {
namespace {

using Vorna::Testing::harness;
using Tray = VornaAccountTrayFeature;
using Stage = Tray::Stage;
using Level = PasswordStrength::Level;
using Calls = std::vector<std::string>;

// The width is the tray's own, so the comparisons with VornaAccountTray::width hold. The height is
// the tests' choice.
constexpr QSize traySize{VornaAccountTray::width, 460};
// Ten digits and the 22 letters A to V make 32 characters, with no space or dash at which a label
// could break the line.
constexpr const char* code32 = "0123456789ABCDEFGHIJKLMNOPQRSTUV";

// The order of the members matters: the initialiser of scope reads clock and account, so both have
// to be declared above it. Destruction runs the other way round, so scope ends before the objects
// it was built from.
struct TrayViewFixture {
  // Runs after the members are built, so the strings are loaded with the test dependencies in
  // place. The tests compare English sentences and rely on this.
  TrayViewFixture() { loadEnglishStrings(); }
  Platform::SharedTesting::TemporaryHome home;
  Platform::TestMainLoop loop;
  std::shared_ptr<Platform::TestClock> clock = std::make_shared<Platform::TestClock>();
  std::shared_ptr<RecordingAccount> account = std::make_shared<RecordingAccount>();
  // The lambda is called on the spot and its result builds the scope. The clock is set last, so it
  // wins over a clock put in by the lines before it. The fixture keeps no handle on the CallLog
  // made here; tests read the account's calls through account->log.
  Platform::DependencyScope scope{[this] {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
    installProfileDependencies(values, account, std::make_shared<CallLog>());
    values.set<Platform::ContinuousClockKey>(clock);
    return values;
  }()};
  // Counted by the close callback of the tests that pass one; a tray built with {} leaves it at 0.
  int closes = 0;
  // Alternates between the main loop and the widgets because work done in one can queue work in
  // the other. Three rounds are a fixed bound, not a wait until nothing is left, so a longer chain
  // of such hops may need a further call.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      loop.runUntilIdle();
      harness().settle();
    }
  }
};

// Key events have to go to the line edit inside the field, not to the field around it. The result
// of findChild is dereferenced unchecked, so the field must hold a QLineEdit.
QLineEdit& entryOf(EditorTextField& field) { return *field.findChild<QLineEdit*>(); }

// The three flags are rated apart from each other, and a missing one keeps the level at poor. With
// all three met the length decides: 5 characters give medium, 6 and 11 give good, 12 give
// excellent.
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

// Follows the sign-up from the first stage to the password and one step back. The click opens the
// address form, primary() goes on and secondary() goes back, and a settle() comes before each look
// at the stage.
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
  // The sign-up's address field is picked by its place, index 2 in findChildren order. A text
  // field added ahead of it in the tray shifts the index, and the keys would land in another
  // field.
  QTest::keyClicks(&entryOf(*tray.findChildren<EditorTextField*>().at(2)), "ada@example.com");
  f.settle();
  EXPECT_TRUE(tray.buttons()->primaryButton()->isEnabled());
  tray.primary();
  f.settle();
  EXPECT_EQ(tray.shownStage(), Stage::passwordCreation);
  QTest::keyClicks(&entryOf(*tray.newPasswordField()), "Ab1cde");
  f.settle();
  // Ab1cde has 6 characters, a digit and a capital, one character more than a medium password of
  // 5.
  EXPECT_EQ(tray.strength().level, Level::good);
  EXPECT_EQ(tray.strengthIndicator()->verdict()->text(), "Password strength: Good!");
  tray.secondary();
  f.settle();
  EXPECT_EQ(tray.shownStage(), Stage::emailEntry);
  tray.hide();
  f.settle();
}

// The three forms go on with "Continue" and back with "Back". The sign-in form's Continue waits only
// while the address is not valid and no password is typed; the password form's waits for a valid
// address, whatever the password.
TEST(VornaAccountTray, TheFormsGoOnWithContinueAndBackAsTheirRulesSay) {
  TrayViewFixture f;
  VornaAccountTray tray({});
  harness().show(tray, traySize);
  f.settle();
  // One tray serves the rows in turn, with the address sent to the store and the password typed.
  // The rows with "ada" and a password tell the two rules apart: signIn accepts "secret" because
  // something is typed, while passwordCreation refuses "Ab1cde" because the address is not valid.
  const struct {
    Stage stage;
    const char* email;
    const char* password;
    bool enabled;
  } rows[] = {
      {Stage::signIn, "", "", false},
      {Stage::signIn, "ada", "", false},
      {Stage::signIn, "ada@example.com", "", true},
      {Stage::signIn, "ada", "secret", true},
      {Stage::signIn, "ada@example.com", "secret", true},
      {Stage::emailEntry, "ada", "", false},
      {Stage::emailEntry, "ada@example.com", "", true},
      {Stage::passwordCreation, "ada", "Ab1cde", false},
      {Stage::passwordCreation, "ada@example.com", "", true},
      {Stage::passwordCreation, "ada@example.com", "Ab1cde", true},
  };
  for (const auto& row : rows) {
    const std::string name = std::string(row.email) + " / " + row.password + " in stage " +
                             std::to_string(static_cast<int>(row.stage));
    tray.store().send(Tray::SetEmail{row.email});
    tray.store().send(Tray::UpdateStage{row.stage});
    f.settle();
    // The sign-up's password has a field of its own; the other stages here use the sign-in's. Both
    // emailEntry rows have an empty password, so for them the steps below just clear that field.
    auto* field = row.stage == Stage::passwordCreation ? tray.newPasswordField() : tray.passwordField();
    // Typed, as the user types it: the form reads its password from the edits.
    auto& entry = entryOf(*field);
    // The field may still hold the password of an earlier row. Selecting it and pressing Backspace
    // counts as a user's edit, while QLineEdit::clear() changes the text without emitting
    // textEdited.
    entry.selectAll();
    QTest::keyClick(&entry, Qt::Key_Backspace);
    QTest::keyClicks(&entry, row.password);
    f.settle();
    // Fatal on failure, because the lines below dereference the button. The name in the message
    // tells which row it was.
    ASSERT_NE(tray.buttons()->secondaryButton(), nullptr) << name;
    EXPECT_EQ(tray.buttons()->primaryButton()->accessibleName().toStdString(), "Continue") << name;
    EXPECT_EQ(tray.buttons()->secondaryButton()->accessibleName().toStdString(), "Back") << name;
    EXPECT_EQ(tray.buttons()->primaryButton()->isEnabled(), row.enabled) << name;
  }
  // Back undoes one step: the sign-in and address forms return to the options, the password form
  // to the address. Sending the starting stage first makes a pair independent of where the one
  // before it ended.
  for (const auto& [from, to] : {std::pair{Stage::signIn, Stage::signInOptions}, std::pair{Stage::emailEntry, Stage::signInOptions},
                                 std::pair{Stage::passwordCreation, Stage::emailEntry}}) {
    tray.store().send(Tray::UpdateStage{from});
    f.settle();
    Platform::UI::Testing::click(*tray.buttons()->secondaryButton());
    f.settle();
    EXPECT_EQ(tray.shownStage(), to) << static_cast<int>(from);
  }
  tray.hide();
  f.settle();
}

// The counter tells the two meanings of the button apart. It is 1 after the click in the first
// stage and must still be 1 at the end, so the clicks in the later stages did not reach the close
// callback.
TEST(VornaAccountTray, TheHeadersCloseButtonClosesTheFirstStageAndGoesBackInTheOthers) {
  TrayViewFixture f;
  VornaAccountTray tray({.close = [&f] { ++f.closes; }});
  harness().show(tray, traySize);
  f.settle();
  // Clicks the close button of whichever header is up, since the first stage has a header of its
  // own. A failed ASSERT inside a lambda leaves the lambda alone, so the test would go on with its
  // next check.
  const auto closeHeader = [&] {
    if (tray.showsExpandedHeader()) {
      Platform::UI::Testing::click(tray.expandedHeader()->closeButton());
    } else {
      ASSERT_EQ(tray.header()->trailing(), ModalHeaderView::Trailing::closeButton);
      Platform::UI::Testing::click(*tray.header()->findChild<CloseButton*>());
    }
    f.settle();
  };
  closeHeader();
  EXPECT_EQ(f.closes, 1);
  // The callback merely counts, and the tray stays up on its stage: taking the tray away is left
  // to whoever passed the callback.
  EXPECT_EQ(tray.shownStage(), Stage::signInOptions);
  // The way back depends on the stage: signIn returns to the options, while emailVerification and
  // passwordCreation return to the address, so that it can be corrected.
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
  // hasFocus() is true only in the active window, so without this the checks below could fail even
  // with the right field chosen.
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
  // No address is typed on this form. The one typed for the sign-in is still held by the tray, and
  // the sign-up goes on with it.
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
  // 1.4 is the larger of the two text sizes used in these tests, so it is the harder case for
  // keeping 32 characters on one line.
  Platform::Shared(ZelCore::fontFactor).set(1.4);
  harness().show(tray, traySize);
  f.settle();
  QLabel& code = *tray.recoveryCodeCard()->codeLabel();
  EXPECT_EQ(code.text(), code32);
  EXPECT_FALSE(code.wordWrap());
  // For a label that does not wrap, sizeHint() is the width its whole text asks for. If that were
  // more than the label's own width, the end of the code would be cut off.
  EXPECT_LE(code.sizeHint().width(), code.width());
  Platform::UI::Testing::click(*tray.recoveryCodeCard()->copyButton());
  // Read straight after the click with no settle() between, so the copy must be done by the time
  // the click returns. The clipboard owns the mime data: the pointer must not be deleted, nor kept
  // past the next change of the clipboard.
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->text(), code32);
  // This format is the KDE convention by which an application asks clipboard managers to leave an
  // entry out of their history.
  EXPECT_EQ(copied->data("x-kde-passwordManagerHint"), QByteArray("secret"));
  EXPECT_EQ(tray.recoveryCodeCard()->copyButton()->props().text, "Copied");
  // The factor lives in a shared value and not in this tray, so it is put back for whatever runs
  // next.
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
  // Three spaces count as no code: a field with something typed in it is not enough to enable the
  // button.
  QTest::keyClicks(&entryOf(*tray.codeField()), "   ");
  f.settle();
  EXPECT_FALSE(tray.buttons()->primaryButton()->isEnabled());
  // Calls the action directly, past the disabled button. isWorking staying false shows that the
  // action refuses a blank code by itself and does not depend on the button's state.
  tray.primary();
  f.settle();
  EXPECT_FALSE(tray.store().state().isWorking);
  tray.hide();
  f.settle();
}

TEST(VornaAccountTray, TheFirstStageHasTheLargeHeaderAndTheOthersThePlainOneWithTheAllSetSeal) {
  TrayViewFixture f;
  VornaAccountTray tray({});
  harness().show(tray, traySize);
  f.settle();
  ASSERT_TRUE(tray.showsExpandedHeader());
  ExpandedTrayHeaderView& large = *tray.expandedHeader();
  EXPECT_EQ(large.titleText(), "Vorna Account");
  EXPECT_EQ(large.descriptionText(), "Take advantage of Cloud Sync by connecting a Vorna Account to the app.");
  // qobject_cast gives null for any other type, so this checks that the background is the gradient
  // and not merely that there is one.
  EXPECT_NE(qobject_cast<AnimatedGradient*>(large.backgroundView()), nullptr);
  ASSERT_NE(large.backgroundContentView(), nullptr);
  EXPECT_EQ(large.closeButton().style(), CloseButton::Style::transparent);
  // It reaches the sheet's edges.
  EXPECT_EQ(large.mapTo(&tray, QPoint(0, 0)), QPoint(0, 0));
  EXPECT_EQ(large.width(), VornaAccountTray::width);
  // The plain header exists in this stage too and is merely hidden, so header() can be read here.
  EXPECT_FALSE(tray.header()->isVisible());
  // The two ways in, each with its symbol.
  EXPECT_EQ(tray.createAccountButton()->props().icon, "plus.app.fill");
  EXPECT_EQ(tray.logInButton()->props().icon, "key.fill");
  for (PickerButton* option : {tray.createAccountButton(), tray.logInButton()}) {
    EXPECT_EQ(option->props().iconColor, ZelCore::DesignColor::gray());
    EXPECT_EQ(option->props().titleColor, ZelCore::DesignColor::neutral());
  }

  // nullopt demands a header without an icon; of the stages listed, allSet alone carries the seal.
  const struct {
    Stage stage;
    const char* title;
    std::optional<std::string> icon;
  } cases[] = {
      {Stage::signIn, "Sign In", std::nullopt},
      {Stage::emailEntry, "New Account Email", std::nullopt},
      {Stage::passwordCreation, "Create Password", std::nullopt},
      {Stage::recoveryCode, "Account Recovery Code", std::nullopt},
      {Stage::recoveryCodeRequest, "Enter Recovery Code", std::nullopt},
      {Stage::allSet, "You're All Set", "checkmark.seal.fill"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    tray.store().send(Tray::UpdateStage{c.stage});
    f.settle();
    EXPECT_FALSE(tray.showsExpandedHeader());
    EXPECT_TRUE(tray.header()->isVisible());
    // Compared by the string's key, which for these titles is the English text itself, so this
    // check does not depend on the loaded translation.
    EXPECT_EQ(tray.header()->props().title.key, c.title);
    EXPECT_EQ(tray.header()->props().icon, c.icon);
    // A sheet takes its size from the tray: the same width in every stage.
    EXPECT_EQ(tray.sizeHint().width(), VornaAccountTray::width);
  }
  tray.hide();
  f.settle();
}

// The three checks are evenly spaced lines at every text size (a short text's row once took the
// height of two lines, leaving a wider gap above the last check).
TEST(VornaAccountTray, TheChecksAreEvenlySpacedLinesAtEachTextSize) {
  for (const double factor : {1.0, 1.4}) {
    SCOPED_TRACE(factor);
    Platform::Shared(ZelCore::fontFactor).set(factor);
    TrayViewFixture f;
    VornaAccountTray tray({});
    tray.store().send(Tray::UpdateStage{Stage::passwordCreation});
    harness().show(tray, traySize);
    f.settle();
    // abcd has 4 characters, no digit and no capital, so it is rated poor and the checks are on
    // show. From good upwards the indicator hides them and there would be no rows to measure.
    QTest::keyClicks(&entryOf(*tray.newPasswordField()), "abcd");
    f.settle();
    // Jumps the animations to their end, so the frames measured below are the resting ones and not
    // those of rows still moving into place.
    Platform::UI::Animator::shared().finishAll();
    const PasswordStrengthIndicator& indicator = *tray.strengthIndicator();
    ASSERT_TRUE(indicator.showsCriteria());
    // The height of one line is taken from the verdict's font at the current text size. A row of
    // two lines would be about 2 * line high and fail the limit of 1.5, while one line with a
    // little spare room passes.
    const double line = QFontMetricsF(indicator.verdict()->font()).height();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_LT(indicator.criterionTextFrame(i).height(), 1.5 * line) << "row " << i << " is one line";
    const double firstGap = indicator.criterionTextFrame(1).top() - indicator.criterionTextFrame(0).bottom();
    const double secondGap = indicator.criterionTextFrame(2).top() - indicator.criterionTextFrame(1).bottom();
    // A gap runs from the bottom of one row to the top of the next. One pixel of difference is
    // allowed for rounding.
    EXPECT_NEAR(firstGap, secondGap, 1.0);
    tray.hide();
    f.settle();
  }
  Platform::Shared(ZelCore::fontFactor).set(1.0);
}

// Poor fills 0.2 of the bar, medium 0.5, good 0.75 and excellent 1.0. Ab1cd, with 5 characters, is
// medium and still shows its checks; one more letter makes it good, turns the bar green and hides
// them.
TEST(VornaAccountTray, TheStrengthBarFillsTheRatingsShareInItsColourAndEachCheckHasItsRow) {
  TrayViewFixture f;
  VornaAccountTray tray({});
  tray.store().send(Tray::UpdateStage{Stage::passwordCreation});
  harness().show(tray, traySize);
  f.settle();
  PasswordStrengthIndicator& indicator = *tray.strengthIndicator();
  const auto green = ZelCore::DesignColor::green(), red = ZelCore::DesignColor::red();
  struct Case {
    const char* password;
    double share;
    ZelCore::ThemedColor colour;
    bool criteria;
    bool min, number, upper;
  };
  const Case cases[] = {
      {"abcd", 0.2, red, true, false, false, false},
      {"Ab1c", 0.2, red, true, false, true, true},
      {"Ab1cd", 0.5, ZelCore::DesignColor::yellow(), true, true, true, true},
      {"Ab1cde", 0.75, green, false, true, true, true},
      {"Ab1cdefghijk", 1.0, green, false, true, true, true},
      {"abcdefghijk1", 0.2, red, true, true, true, false},
  };
  QLineEdit& entry = entryOf(*tray.newPasswordField());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    // clear() emits no textEdited, but the keys typed after it do, so the rating follows the new
    // text. That works because no row here has an empty password.
    entry.clear();
    QTest::keyClicks(&entry, c.password);
    f.settle();
    // The fill glides to the rating's share with the spring; then it rests there.
    EXPECT_DOUBLE_EQ(indicator.targetFill(), c.share);
    Platform::UI::Animator::shared().finishAll();
    EXPECT_DOUBLE_EQ(indicator.presentedFill(), c.share);
    EXPECT_EQ(PasswordStrengthIndicator::levelColour(tray.strength().level), c.colour);
    EXPECT_NEAR(indicator.barFrame().height(), PasswordStrengthIndicator::barHeight, 0.01);
    EXPECT_GT(indicator.barFrame().width(), VornaAccountTray::width / 2);
    EXPECT_EQ(indicator.showsCriteria(), c.criteria);
    // criteria() reports the checks whether or not they are on show, so the good and excellent
    // rows are compared as well. The arrays met and texts follow its order: length, number,
    // capital.
    const auto rows = indicator.criteria();
    const bool met[] = {c.min, c.number, c.upper};
    const char* texts[] = {"5 characters minimum", "one number", "one uppercase character"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].text, texts[i]);
      EXPECT_EQ(rows[i].symbol, met[i] ? "checkmark.circle" : "xmark.circle");
      EXPECT_EQ(rows[i].colour, met[i] ? green : red);
    }
  }
  // A rating's change moves the bar rather than jumping it, also when the field is emptied.
  entry.clear();
  // 12 characters with a digit and a capital take the bar to 1.0, and finishAll() rests it there,
  // so the fall that follows has a known start.
  QTest::keyClicks(&entry, "Ab1cdefghijk");
  f.settle();
  Platform::UI::Animator::shared().finishAll();
  entry.selectAll();
  QTest::keyClick(&entry, Qt::Key_Backspace);
  // The target changes with the key press itself, before any settle(): an empty password is poor,
  // so 0.2. After 100 ms the fill must lie strictly between 0.2 and 1.0, which a jump would fail.
  // settle() then lets it come to rest on the target.
  EXPECT_DOUBLE_EQ(indicator.targetFill(), 0.2);
  harness().advance(std::chrono::milliseconds(100));
  EXPECT_GT(indicator.presentedFill(), 0.2);
  EXPECT_LT(indicator.presentedFill(), 1.0);
  f.settle();
  EXPECT_DOUBLE_EQ(indicator.presentedFill(), 0.2);
  tray.hide();
  f.settle();
}

TEST(VornaAccountTray, TheRecoveryCodeSitsOnItsDarkCardBetweenItsLabelAndFooter) {
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    TrayViewFixture f;
    VornaAccountTray tray({});
    tray.store().send(Tray::UpdateRecoveryCode{code32});
    tray.store().send(Tray::UpdateStage{Stage::recoveryCode});
    Theme::setAppearance(tray, appearance);
    harness().show(tray, traySize);
    f.settle();
    RecoveryCodeView& card = *tray.recoveryCodeCard();
    const QStringList texts = harness().texts(card);
    for (const char* expected : {"RECOVERY CODE", "KEEP SAFE", "VORNA", code32}) {
      EXPECT_TRUE(texts.contains(expected)) << expected << " in " << texts.join("|").toStdString();
    }
    // The code keeps its paddings above and below, inside the card.
    const QRect code(card.codeLabel()->mapTo(&card, QPoint(0, 0)), card.codeLabel()->size());
    const QRectF frame = card.cardFrame();
    // The label's corner was mapped into the card, so both rectangles share one set of coordinates
    // and the differences are the real paddings.
    EXPECT_GE(code.top() - frame.top(), RecoveryCodeView::codePadding);
    EXPECT_GE(frame.bottom() - code.bottom(), RecoveryCodeView::codePadding);
    EXPECT_NEAR(frame.width(), card.width(), 1);
    // Dark in both appearances, so the white code reads on it.
    const QImage shot = card.grab().toImage();
    // The point 24 across and 8 down from the frame's corner has to fall on bare background, clear
    // of the corner and of the texts. A change in the card's layout that puts something there
    // breaks the colour check below.
    const QColor inside = shot.pixelColor(static_cast<int>(frame.left() + 24), static_cast<int>(frame.top() + 8));
    EXPECT_EQ(inside.name(), "#28282a");
    EXPECT_EQ(card.codeLabel()->palette().color(QPalette::WindowText).name(), "#ffffff");
    // The copy button turns to "Copied" with a tick and the secondary look.
    ZelButton& copy = *card.copyButton();
    // The reference is to the button inside the card, and the click changes that button's props in
    // place, so the same reference shows the look before and after.
    EXPECT_EQ(copy.props().trailingIcon, "link");
    EXPECT_EQ(copy.props().style, ZelButtonStyle::primary);
    EXPECT_LE(copy.width(), RecoveryCodeView::copyButtonWidth);
    // The tray's primary button is held back until the code has been copied: disabled here,
    // enabled after the click on the copy button.
    EXPECT_FALSE(tray.buttons()->primaryButton()->isEnabled());
    Platform::UI::Testing::click(copy);
    f.settle();
    EXPECT_EQ(copy.props().text, "Copied");
    EXPECT_EQ(copy.props().trailingIcon, "checkmark");
    EXPECT_EQ(copy.props().style, ZelButtonStyle::secondary);
    EXPECT_TRUE(tray.buttons()->primaryButton()->isEnabled());
    tray.hide();
    f.settle();
  }
}

TEST(VornaAccountTray, TheResetConfirmationIsGreenAndTheForgotLinkIsNeverCut) {
  TrayViewFixture f;
  VornaAccountTray tray({});
  Platform::Shared(ZelCore::fontFactor).set(1.4);
  tray.store().send(Tray::UpdateStage{Stage::signIn});
  harness().show(tray, traySize);
  f.settle();
  QLabel& link = *tray.forgotPasswordLink();
  // Looks for the words inside the text instead of comparing the whole, so link markup around them
  // would not matter.
  EXPECT_TRUE(link.text().contains("Forgot your password?"));
  EXPECT_LE(link.sizeHint().width(), link.width());
  tray.store().send(Tray::UpdateStage{Stage::passwordResetRequest});
  // The outcome is sent by hand, so the confirmation can be checked without running a reset
  // request.
  tray.store().send(Tray::PasswordResetSent{});
  f.settle();
  ASSERT_TRUE(tray.resetConfirmation()->isVisible());
  // The palette holds a plain QColor while the design colour depends on the appearance, so it is
  // resolved for this tray before the two are compared.
  EXPECT_EQ(tray.resetConfirmation()->palette().color(QPalette::WindowText),
            Theme::resolve(ZelCore::DesignColor::green(), &tray));
  Platform::Shared(ZelCore::fontFactor).set(1.0);
  tray.hide();
  f.settle();
}

TEST(VornaAccountTray, AFailuresReasonShowsInRedAboveTheButtonsUntilTheStageChanges) {
  TrayViewFixture f;
  VornaAccountTray tray({});
  tray.store().send(Tray::UpdateStage{Stage::signIn});
  harness().show(tray, traySize);
  f.settle();
  EXPECT_FALSE(tray.failureLine()->isVisible());
  tray.store().send(Tray::FailureShown{"The email and password do not match. Please try again."});
  f.settle();
  ASSERT_TRUE(tray.failureLine()->isVisible());
  EXPECT_EQ(tray.failureLine()->text(), "The email and password do not match. Please try again.");
  EXPECT_EQ(tray.failureLine()->palette().color(QPalette::WindowText), Theme::resolve(ZelCore::DesignColor::red(), &tray));
  // Both corners are mapped to the tray, because positions relative to different parents could not
  // be compared. The smaller y is the higher one.
  EXPECT_LT(tray.failureLine()->mapTo(&tray, QPoint(0, 0)).y(), tray.buttons()->mapTo(&tray, QPoint(0, 0)).y());
  // Going back from the sign-in form changes the stage, and that change alone has to take the line
  // away: no action is sent to hide it.
  tray.secondary();
  f.settle();
  EXPECT_FALSE(tray.failureLine()->isVisible());
  tray.hide();
  f.settle();
}

// The tray on the sign-in form for ada@example.com, shown in `appearance`.
void showSignIn(TrayViewFixture& f, VornaAccountTray& tray, ZelCore::Appearance appearance) {
  // State and appearance are in place before show(), so the tray comes up on the form without
  // passing through the first stage. Hiding the tray at the end is left to the caller.
  tray.store().send(Tray::SetEmail{"ada@example.com"});
  tray.store().send(Tray::UpdateStage{Stage::signIn});
  Theme::setAppearance(tray, appearance);
  harness().show(tray, traySize);
  f.settle();
}

// The question over the sign-in form: the count in the sign-out's words, then each answer once.
TEST(VornaAccountTray, TheQuestionBeforeASignInAsAnotherAccountNamesTheCountAndTakesEitherAnswer) {
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    TrayViewFixture f;
    VornaAccountTray tray({});
    showSignIn(f, tray, appearance);
    QTest::keyClicks(&entryOf(*tray.passwordField()), "secret");
    EXPECT_EQ(tray.accountSwitchQuestion(), nullptr);
    // The count is sent by hand, with no sign-in run to hold it back. 3 records need the plural
    // throughout; the count of 1 further down changes "exist" to "exists" and the closing "them"
    // to "it".
    tray.store().send(Tray::AccountSwitchHeld{3});
    f.settle();
    // Ends running animations first, so the texts and both snapshots show the question at rest.
    Platform::UI::Animator::shared().finishAll();
    AlertView* question = tray.accountSwitchQuestion();
    ASSERT_NE(question, nullptr);
    const QStringList texts = harness().texts(*question);
    EXPECT_TRUE(texts.contains("Some changes have not reached the cloud yet.")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("3 records exist only on this computer. Signing in as another account removes them."))
        << texts.join("|").toStdString();
    const std::string shade = appearance == ZelCore::Appearance::light ? "light" : "dark";
    harness().snapshot(*question, "tray-account-switch-" + shade);
    harness().snapshot(tray, "tray-account-switch-over-the-form-" + shade);
    question->cancel();
    f.settle();
    // take() hands over the calls and empties the log, which is why the second answer below can
    // again be compared with a single call.
    EXPECT_EQ(f.account->log->take(), Calls{"cancelAccountSwitch"});
    EXPECT_EQ(tray.shownStage(), Stage::signIn);
    EXPECT_FALSE(tray.store().state().showAccountSwitchQuestion);
    // Refusing costs the user nothing: the form is still there with the typed password in it.
    EXPECT_EQ(entryOf(*tray.passwordField()).text(), "secret");

    tray.store().send(Tray::AccountSwitchHeld{1});
    f.settle();
    Platform::UI::Animator::shared().finishAll();
    // Asked for again, because the earlier pointer belongs to a question that has already been
    // answered.
    ASSERT_NE(tray.accountSwitchQuestion(), nullptr);
    EXPECT_TRUE(harness().texts(*tray.accountSwitchQuestion())
                    .contains("1 record exists only on this computer. Signing in as another account removes it."));
    tray.accountSwitchQuestion()->confirm();
    f.settle();
    EXPECT_EQ(f.account->log->take(), Calls{"continueAccountSwitch"});
    EXPECT_FALSE(tray.store().state().showAccountSwitchQuestion);
    tray.hide();
    f.settle();
  }
}

// Over the password of a new account the question says a new account removes the records, and
// going on finishes the sign-up.
TEST(VornaAccountTray, TheQuestionBeforeASignUpSaysANewAccountRemovesTheRecords) {
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    TrayViewFixture f;
    VornaAccountTray tray({});
    tray.store().send(Tray::SetEmail{"ada@example.com"});
    tray.store().send(Tray::UpdateStage{Stage::passwordCreation});
    Theme::setAppearance(tray, appearance);
    harness().show(tray, traySize);
    f.settle();
    // newAccount changes the last sentence from signing in as another account to creating a new
    // one; the count follows the same plural rule.
    tray.store().send(Tray::AccountSwitchHeld{.unsentRecords = 2, .newAccount = true});
    f.settle();
    Platform::UI::Animator::shared().finishAll();
    AlertView* question = tray.accountSwitchQuestion();
    ASSERT_NE(question, nullptr);
    const QStringList texts = harness().texts(*question);
    EXPECT_TRUE(texts.contains("2 records exist only on this computer. Creating a new account removes them."))
        << texts.join("|").toStdString();
    const std::string shade = appearance == ZelCore::Appearance::light ? "light" : "dark";
    harness().snapshot(*question, "tray-new-account-switch-" + shade);
    question->confirm();
    f.settle();
    EXPECT_EQ(f.account->log->take(), Calls{"continueAccountSwitch"});
    EXPECT_FALSE(tray.store().state().showAccountSwitchQuestion);
    // The flag has to go with the question, or it would still mark a new account after the matter
    // is settled. The recovery code comes next without a second press of Continue.
    EXPECT_FALSE(tray.store().state().heldNewAccount);
    EXPECT_EQ(tray.store().state().trayStage, Stage::recoveryCode);
    tray.hide();
    f.settle();
  }
}

// The sign-in form's fields read in either scheme: typed text in the neutral colour and the
// placeholder in grey, as the design's other fields (black text and a black placeholder at half
// opacity would vanish on the dark field).
TEST(VornaAccountTray, TheSignInFieldsTextAndPlaceholderTakeTheSchemesColours) {
  for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
    SCOPED_TRACE(appearance == ZelCore::Appearance::light ? "light" : "dark");
    TrayViewFixture f;
    VornaAccountTray tray({});
    showSignIn(f, tray, appearance);
    for (EditorTextField* field : {tray.emailField(), tray.passwordField()}) {
      const QPalette palette = entryOf(*field).palette();
      // HexArgb keeps the alpha in the comparison. Black at half opacity reads "#80000000" this
      // way but "#000000" with the plain name(), which would hide a colour that is right but too
      // faint.
      EXPECT_EQ(palette.color(QPalette::Text).name(QColor::HexArgb).toStdString(),
                Theme::resolve(ZelCore::DesignColor::neutral(), appearance).name(QColor::HexArgb).toStdString())
          << entryOf(*field).placeholderText().toStdString();
      EXPECT_EQ(palette.color(QPalette::PlaceholderText).name(QColor::HexArgb).toStdString(),
                Theme::resolve(ZelCore::DesignColor::gray(), appearance).name(QColor::HexArgb).toStdString())
          << entryOf(*field).placeholderText().toStdString();
    }
    tray.hide();
    f.settle();
  }
}

TEST(VornaAccountTray, SnapshotsOfEveryStageInLightAndDark) {
  // Stages and names are matched by index, so an entry added to one needs its partner at the same
  // place in the other.
  const Stage stages[] = {Stage::signInOptions,    Stage::signIn,       Stage::emailEntry,
                          Stage::emailVerification, Stage::passwordCreation, Stage::passwordResetRequest,
                          Stage::recoveryCode,     Stage::recoveryCodeRequest, Stage::allSet};
  const char* names[] = {"sign-in-options", "sign-in",       "email-entry",          "email-verification",
                         "password-creation", "password-reset", "recovery-code", "recovery-code-request", "all-set"};
  // Two text sizes, two appearances and nine stages make 36 snapshots. A new fixture and tray for
  // each picture keep the state of one from showing in the next.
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
        // abc1 meets the number check but misses the length and the capital, so the picture shows
        // met and unmet rows together.
        if (stages[i] == Stage::passwordCreation) QTest::keyClicks(&entryOf(*tray.newPasswordField()), "abc1");
        if (stages[i] == Stage::passwordResetRequest) tray.store().send(Tray::PasswordResetSent{});
        f.settle();
        // Without this a snapshot could catch the strength bar or another animation halfway and
        // differ from run to run.
        Platform::UI::Animator::shared().finishAll();
        // The name is built from stage, appearance and text size: index 4 in dark at 1.4 gives
        // "tray-password-creation-dark-1.4".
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
