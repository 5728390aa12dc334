/*
 * Exercises the service settings as widgets, with real key presses and clicks, inside the settings
 * window and on their own. Text typed into a field runs through the feature into shared
 * preferences or the keychain, and the tests read both the widgets and that storage. Results
 * arrive through the test main loop and the Qt event queue, so a test settles the fixture after an
 * input before checking what follows from it. Where nothing is settled in between, the check is
 * that the change happens at once. The closing tests compare label colors and take snapshots in
 * both appearances.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <thread>

#include "app/Sources/Components/EditorTextField.hpp"
#include "app/Sources/Data/Firebase/Analytics/AppTracker.hpp"
#include "app/Sources/Data/Models/PreferenceKeys.hpp"
#include "app/Sources/Settings/ConnectionsSettings/ConnectionCardButton.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/DesignSystem/Theme.hpp"
#include "app/Sources/Intelligence/OnDeviceModelKey.hpp"
#include "app/Sources/Settings/ConnectionsSettings/ConnectionsSettingsView.hpp"
#include "app/Sources/Settings/DataAndSync/DataActionButton.hpp"
#include "app/Sources/Settings/ServiceSettings/ServiceSecretFieldView.hpp"
#include "app/Sources/Settings/ServiceSettings/ServiceSettingFieldView.hpp"
#include "app/Sources/Settings/ServiceSettings/ServiceSettingsCard.hpp"
#include "app/Sources/Settings/ServiceSettings/ServiceSettingsView.hpp"
#include "app/Sources/Settings/SettingsView.hpp"
#include "app/Sources/Settings/SettingsWindow.hpp"
#include "app/Tests/Components/TestHarness.hpp"
#include "app/Tests/Settings/ConnectionsSettings/ConnectionsSettingsTestSupport.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/ChatCompletions/ChatCompletionsClient.hpp"
#include "platform/Concurrency/TestMainLoop.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/HttpTestServer/HttpTestServer.hpp"
#include "platform/Keychain/InMemoryKeychain.hpp"
#include "platform/Keychain/KeychainKey.hpp"
#include "platform/Shared/Shared.hpp"
#include "platform/Shared/SharedTesting.hpp"
#include "platform/UI/UITesting.hpp"

using Vorna::ServiceSettingsView;
using Vorna::SettingsPage;
using Vorna::Testing::harness;
namespace UITesting = Platform::UI::Testing;
using namespace std::chrono_literals;

namespace {

// Accepts tracking calls and drops them, so that showing a page in these tests records nothing.
struct SilentTracker final : Vorna::AppTracker {
  void trackEvent(Event, const Properties&) const override {}
  void trackScreen(View) const override {}
};

// A language model server on 127.0.0.1 listing one model, a keyring in memory, and the accounts
// of the connections page scripted.
struct ServiceViewFixture {
  // The members are built before this body runs, so the server is there to be given its route. Its
  // answer lists a single model, which the page then shows as "Ready: tiny-model".
  ServiceViewFixture() {
    Vorna::loadEnglishStrings();
    server.route("GET", "/v1/models", Platform::TestResponse::json(R"({"data":[{"id":"tiny-model"}]})"));
  }

  Platform::SharedTesting::TemporaryHome home;
  Platform::TestMainLoop loop;
  Platform::HttpTestServer server;
  std::shared_ptr<Platform::InMemoryKeychain> keychain = std::make_shared<Platform::InMemoryKeychain>();
  std::shared_ptr<Vorna::ConnectionsTesting::ScriptedAccountManager> manager =
      std::make_shared<Vorna::ConnectionsTesting::ScriptedAccountManager>();
  std::shared_ptr<Vorna::ConnectionsTesting::RecordingCalendarControl> calendars =
      std::make_shared<Vorna::ConnectionsTesting::RecordingCalendarControl>();
  // A client of its own, shut down with the fixture while the loop still runs: a request still out
  // then resumes into a live loop. The process-wide client would finish it after the loop is gone.
  std::shared_ptr<Platform::LanguageModel> model = std::make_shared<Platform::LanguageModel>(
      [this] { return Platform::LanguageModel::Settings{.address = server.url("").substr(0, server.url("").size() - 1)}; },
      std::make_shared<Platform::ChatCompletionsClient>());
  // Declared last because it reads the members above while it is being built. For the same reason
  // of order it is the first to be destroyed, before the objects it hands out.
  Platform::DependencyScope scope{[this] {
    auto values = Platform::DependencyValues::base(Platform::DependencyValues::Mode::test);
    values.set<Platform::KeychainKey>(keychain);
    values.set<Vorna::OnDeviceModelKey>(model);
    values.set<Vorna::GoogleAccountManagerKey>(manager);
    values.set<Vorna::GoogleCalendarControlKey>(calendars);
    values.set<Vorna::AppTrackerKey>(std::make_shared<SilentTracker>());
    return values;
  }()};

  // Work on the program's loop can queue widget events, and those can queue work on the loop
  // again. Three alternating rounds let such a chain finish, where a single pass could stop
  // halfway.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      loop.runUntilIdle();
      harness().settle();
    }
  }
  // For results that come from another thread, such as the server's answer. It sleeps 10 ms at
  // most 200 times, about two seconds plus the settling, and then returns without failing, so the
  // caller has to check the condition itself.
  template <class Done>
  void settleUntil(Done done) {
    for (int i = 0; i < 200 && !done(); ++i) {
      std::this_thread::sleep_for(10ms);
      settle();
    }
  }
};

// Gives the line edit inside the field. The cast is not checked, so it holds only while the entry
// is a QLineEdit.
QLineEdit& lineOf(Vorna::ServiceSettingFieldView& field) { return *qobject_cast<QLineEdit*>(&field.field()->entry()); }

// Types into the field and ends the edit with `key` (Return or Escape).
void enter(Vorna::ServiceSettingFieldView& field, const QString& text, Qt::Key key) {
  // Selecting everything and pressing Backspace empties the line first, so the new text never
  // joins the old, and an empty `text` still clears the field.
  QLineEdit& line = lineOf(field);
  line.setFocus();
  line.selectAll();
  QTest::keyClick(&line, Qt::Key_Backspace);
  QTest::keyClicks(&line, text);
  QTest::keyClick(&line, key);
}

}  // namespace

TEST(ServiceSettingsView, aFieldStoresOnReturnShowsARefusalAndEscapeRestoresWithoutClosingTheWindow) {
  ServiceViewFixture f;
  Vorna::SettingsWindow window;
  harness().show(window, {Vorna::SettingsWindow::width, Vorna::SettingsWindow::height});
  window.view()->select(SettingsPage::about);
  f.settle();
  ServiceSettingsView* services = window.view()->serviceSettings();
  ASSERT_NE(services, nullptr);
  auto* domain = services->field("webDomain");
  ASSERT_NE(domain, nullptr);
  // No domain is stored, so the line itself is empty.
  EXPECT_EQ(lineOf(*domain).text(), "");
  EXPECT_EQ(domain->field()->entry().accessibleName(), "Web domain") << "named by its label";

  enter(*domain, "https://vorna.example", Qt::Key_Return);
  f.settle();
  EXPECT_TRUE(domain->showsRefusal());
  EXPECT_EQ(domain->refusalLine()->text(), "Use a host name such as example.com, without https://.");
  // The refused text stays visible in the field but has not reached the preference.
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::webDomain).value(), "");

  // The field still shows the earlier refusal here, so Escape has two things to undo: the typed
  // text and the message.
  enter(*domain, "typo", Qt::Key_Escape);
  f.settle();
  // Escape also closes the settings window when its sidebar has the focus, so the field must
  // consume the key.
  EXPECT_TRUE(window.isVisible()) << "the field took Escape";
  EXPECT_EQ(lineOf(*domain).text(), "");
  EXPECT_FALSE(domain->showsRefusal());

  enter(*domain, "vorna.example", Qt::Key_Return);
  f.settle();
  EXPECT_FALSE(domain->showsRefusal());
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::webDomain).value(), "vorna.example");

  // Leaving the field stores too.
  QLineEdit& line = lineOf(*domain);
  // No Return this time. The text replaces the selection, and moving the focus to the sidebar is
  // what commits it.
  line.setFocus();
  line.selectAll();
  QTest::keyClicks(&line, "notes.example");
  window.view()->sidebar()->setFocus();
  f.settle();
  EXPECT_EQ(Platform::Shared(Vorna::SharedKeys::webDomain).value(), "notes.example");
  // Hidden and settled while the fixture is still alive, so work queued by the closing runs on a
  // loop that exists.
  window.hide();
  f.settle();
}

TEST(ServiceSettingsView, aStoredGoogleClientLetsTheConnectionsPageAddAnAccount) {
  ServiceViewFixture f;
  Vorna::SettingsWindow window;
  harness().show(window, {Vorna::SettingsWindow::width, Vorna::SettingsWindow::height});
  window.view()->select(SettingsPage::connections);
  f.settle();
  auto* connections = dynamic_cast<Vorna::ConnectionsSettingsView*>(window.view()->pageWidget());
  ASSERT_NE(connections, nullptr);
  // Without a client ID an account cannot be added, and the caption has to say where to set one.
  EXPECT_FALSE(connections->addButton()->isEnabled());
  EXPECT_TRUE(connections->caption()->text().endsWith("Set them in Settings → Connections → Google Sign-In."))
      << connections->caption()->text().toStdString();
  // The field and the Add button are on the same page. The button changes after the commit without
  // the page being left and opened again.
  enter(*window.view()->serviceSettings()->field("google.clientID"), "desktop-client", Qt::Key_Return);
  f.settle();
  EXPECT_TRUE(connections->addButton()->isEnabled()) << "the page read its settings again";
  window.hide();
  f.settle();
}

TEST(ServiceSettingsView, theServiceKeyShowsSavedWithReplaceAndRemoveAndNeverItsText) {
  ServiceViewFixture f;
  ServiceSettingsView view({.page = SettingsPage::connections});
  harness().show(view, {540, 1400});
  // Two independent answers are awaited, the keychain's and the server's. Waiting for only one
  // would leave the other check to chance.
  f.settleUntil([&] { return view.secretField()->showsEntry() && view.modelStatusLine()->text().startsWith("Ready"); });
  auto* secret = view.secretField();
  EXPECT_EQ(view.modelStatusLine()->text(), "Ready: tiny-model");
  ASSERT_TRUE(secret->showsEntry()) << "nothing saved: the entry is offered";
  EXPECT_EQ(qobject_cast<QLineEdit*>(&secret->entry()->entry())->echoMode(), QLineEdit::Password);

  // The reference is used again after the key has been saved and removed, so the secret field has
  // to keep this one entry widget throughout.
  auto& entry = *qobject_cast<QLineEdit*>(&secret->entry()->entry());
  entry.setFocus();
  QTest::keyClicks(&entry, "sk-live-123");
  QTest::keyClick(&entry, Qt::Key_Return);
  // Checked before anything is settled: the entry is cleared on Return itself, not when the
  // keychain confirms the write.
  EXPECT_EQ(entry.text(), "") << "the key leaves the entry at once";
  f.settleUntil([&] { return secret->showsSavedActions(); });
  ASSERT_TRUE(secret->showsSavedActions());
  EXPECT_EQ(secret->statusLine()->text(), "Saved");
  EXPECT_FALSE(secret->showsEntry());
  // Gathers the texts shown in the view, so the key would be found in a label as well as in an
  // entry.
  EXPECT_FALSE(UITesting::Harness::texts(view).join("|").contains("sk-live-123"));
  const auto stored = f.keychain->read("openAiKey");
  ASSERT_TRUE(stored);
  EXPECT_EQ(std::string(stored->begin(), stored->end()), "sk-live-123");
  harness().snapshot(view, "service-settings-connections-saved-light");
  Vorna::Theme::setAppearance(view, ZelCore::Appearance::dark);
  harness().snapshot(view, "service-settings-connections-saved-dark");
  // Back to light, since the last snapshot of this test is a light one.
  Vorna::Theme::setAppearance(view, ZelCore::Appearance::light);

  UITesting::click(*secret->replaceButton());
  f.settle();
  EXPECT_TRUE(secret->showsEntry());
  EXPECT_TRUE(secret->showsCancel());
  // Cancel returns to the saved actions, which shows that Replace alone had not removed the key.
  UITesting::click(*secret->cancelButton());
  f.settle();
  EXPECT_TRUE(secret->showsSavedActions());

  UITesting::click(*secret->removeButton());
  // Once the removal is confirmed the entry is offered again, as it was before a key was saved.
  f.settleUntil([&] { return secret->showsEntry(); });
  EXPECT_EQ(secret->statusLine()->text(), "No key saved");
  EXPECT_FALSE(f.keychain->read("openAiKey").has_value());

  // Locked only now, so the next write fails with no key saved and the view has to show the
  // keychain's message.
  f.keychain->setState(Platform::InMemoryKeychain::State::locked);
  entry.setFocus();
  QTest::keyClicks(&entry, "sk-other");
  QTest::keyClick(&entry, Qt::Key_Return);
  f.settleUntil([&] { return secret->showsError(); });
  EXPECT_EQ(secret->errorLine()->text(), "The keyring is locked.");
  harness().snapshot(view, "service-settings-connections-locked-light");
}

// An appearance pinned while the page is on show reaches its tinted text, not only what it paints.
TEST(ServiceSettingsView, anAppearanceSetWhileShownTintsItsTextAgain) {
  ServiceViewFixture f;
  ServiceSettingsView view({.page = SettingsPage::connections});
  // Pinned before the view is shown, so the first color is known whatever appearance the desktop
  // uses.
  Vorna::Theme::setAppearance(view, ZelCore::Appearance::light);
  harness().show(view, {540, 1400});
  f.settle();
  QLabel* heading = nullptr;
  // The heading is found by its text, because the view gives no direct access to it.
  for (auto* label : view.findChildren<QLabel*>()) {
    if (label->text() == "Assistant") heading = label;
  }
  ASSERT_NE(heading, nullptr);
  // Reads the palette anew on each call, so the second comparison sees the color after the switch.
  const auto shown = [&] { return heading->palette().color(QPalette::WindowText); };
  EXPECT_EQ(shown(), Vorna::Theme::resolve(ZelCore::DesignColor::neutral(), ZelCore::Appearance::light));
  // Nothing is settled before the next check: the label's color has to change within this call.
  Vorna::Theme::setAppearance(view, ZelCore::Appearance::dark);
  EXPECT_EQ(shown(), Vorna::Theme::resolve(ZelCore::DesignColor::neutral(), ZelCore::Appearance::dark));
}

TEST(ServiceSettingsView, everyPagesCardsInLightAndDark) {
  for (const auto& [page, name] : {std::pair{SettingsPage::general, "general"}, std::pair{SettingsPage::connections, "connections"},
                                  std::pair{SettingsPage::dataAndSync, "data-and-sync"}, std::pair{SettingsPage::about, "about"}}) {
    // Four pages in two appearances make eight runs, each with its own fixture so that no stored
    // value carries over.
    for (const auto appearance : {ZelCore::Appearance::light, ZelCore::Appearance::dark}) {
      ServiceViewFixture f;
      ServiceSettingsView view({.page = page});
      Vorna::Theme::setAppearance(view, appearance);
      harness().show(view, {540, page == SettingsPage::connections ? 1400 : 700});
      // Pages without the language model card have no status line, and the null check lets them
      // pass straight away.
      f.settleUntil([&] { return view.modelStatusLine() == nullptr || view.modelStatusLine()->text().startsWith("Ready"); });
      if (page == SettingsPage::general) {
        // "icons" is no address, so the general page's snapshot includes a field with its refusal.
        auto* field = view.field("faviconServiceURL");
        enter(*field, "icons", Qt::Key_Return);
        f.settle();
        EXPECT_TRUE(field->showsRefusal());
      }
      harness().snapshot(view, std::string("service-settings-") + name + (appearance == ZelCore::Appearance::light ? "-light" : "-dark"));
    }
  }
}
