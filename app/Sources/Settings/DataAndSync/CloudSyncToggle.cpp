/*
 * Draws the cloud sync switch with one line of text under it and redraws both when a value they
 * depend on changes. The store decides whether sync may be on, while shared values taken from its
 * state or from shared keys report changes made elsewhere. Both the switch and the observers end
 * in render, which reads everything afresh instead of using the values passed to it. A change in
 * eligibility goes through the reducer first, so that sync is off before the card is redrawn.
 */
#include "app/Sources/Settings/DataAndSync/CloudSyncToggle.hpp"

#include <QLabel>

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/CloudSyncStatus.hpp"
#include "app/Sources/Data/Firebase/CloudSyncStatusKeys.hpp"
#include "app/Sources/Data/Firebase/UnsentCloudChangesKey.hpp"
#include "app/Sources/DesignSystem/CustomFonts.hpp"
#include "app/Sources/DesignSystem/LocalizedStringKey.hpp"
#include "app/Sources/Settings/SettingsPage.hpp"
#include "app/Sources/Settings/SettingsText.hpp"
#include "app/Sources/Settings/SettingsToggleRow.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
constexpr const char* cloudSyncTitle = "Cloud sync";
constexpr const char* cloudSyncDescription = "cloudSyncDescription";
// Names the settings page where one signs in by its title in the window's sidebar.
QString signInHint() {
  // The page title is looked up rather than written into the sentence, so the hint matches what
  // the sidebar shows.
  const std::string page = settingsText(settingsPageTitle(SettingsPage::profile)).toStdString();
  return QString::fromStdString(
      LocalizedStringKey("You need to log in to a Vorna Account (Settings -> %@) to enable cloud sync.", {page})
          .localizedText()
          .value_or(""));
}
}  // namespace

// The shared members are copied from store_'s state, so store_ must stay declared before them in
// the class.
CloudSyncToggle::CloudSyncToggle(Props props, QWidget* parent)
    : ControlWidget(parent),
      store_(props.store ? *props.store : Platform::makeStore<CloudSyncFeature>(CloudSyncFeature::State{})),
      cloudSync_(store_.state().cloudSync),
      syncProblem_(store_.state().syncProblem),
      authState_(store_.state().authState),
      cloudOffline_(SharedKeys::cloudOffline),
      unsentChanges_(SharedKeys::unsentCloudChanges),
      signInLost_(SharedKeys::signInLost) {
  using namespace UI::Build;
  // Building the box fills in row_ and hint_, which textScaleChanged and render use without a null
  // check. The key "hint" is how render finds the item again to show or hide it.
  box_ = UI::Box::make(this, vstack({.spacing = ZelCore::SpacingManager::medium, .alignment = UI::Alignment::fill},
                             control(row_, SettingsToggleRow::Props{.symbol = "cloud.fill", .title = cloudSyncTitle,
                                                                    .description = cloudSyncDescription}),
                             control(settingsLabel({}, true)).into(hint_).key("hint").maxSize(UI::infinity)));
  textScaleChanged();
  render(shown(), UI::Transaction::none());
  // The old and new values are ignored because the card depends on several sources at once; each
  // change recomputes the whole.
  const auto rerender = [this](const auto&, const auto&, const UI::Transaction& tx) { render(shown(), tx); };
  host_.onChange(cloudSync_, [](bool on) { return on; }, rerender);
  host_.onChange(syncProblem_, [](const std::string& problem) { return problem; }, rerender);
  // This value and the next two are held only for their change notices; render takes the status
  // from CloudSyncStatus::current().
  host_.onChange(cloudOffline_, [](bool offline) { return offline; }, rerender);
  host_.onChange(unsentChanges_, [](std::uint64_t count) { return count; }, rerender);
  host_.onChange(signInLost_, [](bool lost) { return lost; }, rerender);
  // Watches whether sync may be enabled, not the account itself, because that is all the card
  // needs from the sign-in.
  host_.onChange(authState_, [this](const auto&) { return store_.state().canEnableCloudSync(); },
                 [this](const auto&, const auto&, const UI::Transaction& tx) {
                   // Signing out while the card shows switches sync off.
                   store_.send(CloudSyncFeature::Appeared{});
                   render(shown(), tx);
                 });
  host_.onAppear([this] { store_.send(CloudSyncFeature::Appeared{}); });
}

CloudSyncToggle::~CloudSyncToggle() = default;

// The configuration problem is not among the observed values, so the card has to be redrawn by
// hand after the store has read it again.
void CloudSyncToggle::settingsChanged() {
  store_.send(CloudSyncFeature::SettingsChanged{});
  render(shown(), UI::Transaction::current());
}

CloudSyncToggle::Shown CloudSyncToggle::shown() const { return {cloudSync_.value(), store_.state().canEnableCloudSync()}; }

void CloudSyncToggle::render(const Shown& now, const UI::Transaction& tx) {
  row_->setProps({.symbol = "cloud.fill",
                  .title = cloudSyncTitle,
                  .description = cloudSyncDescription,
                  .isOn = now.isOn,
                  .isDisabled = !now.canEnable,
                  .onSwitch = [this](bool on) { store_.send(CloudSyncFeature::Switched{on}); }},
                 tx);
  const std::string& problem = store_.state().configurationProblem;
  const std::string syncProblem = syncProblem_.value();
  const CloudSyncStatus status = CloudSyncStatus::current();
  const auto lost = FirebaseAuthClient::sessionRemovedMessage;
  // The first matching case wins, from what blocks sync entirely down to plain status. With a
  // configured cloud, nobody signed in and signInLost set, the removed-session message shows;
  // without signInLost it is the sign-in hint. A stored sync problem appears only once sync can be
  // enabled, and the summary only when there is no such problem.
  const QString hint = !problem.empty()                         ? QString::fromStdString(problem)
                       : !now.canEnable && status.signInLost    ? QString::fromUtf8(lost.data(), static_cast<qsizetype>(lost.size()))
                       : !now.canEnable                         ? signInHint()
                       : !syncProblem.empty()                   ? QString::fromStdString(syncProblem)
                                                                : QString::fromStdString(status.summary());
  hint_->setText(hint);
  hint_->setAccessibleName(hint);
  // An empty text, such as a missing translation of the sign-in hint, hides the item.
  box_->item("hint")->setShown(!hint.isEmpty(), tx);
  tint(*hint_, DC::yellow());
}

void CloudSyncToggle::textScaleChanged() { hint_->setFont(customFont(ZelCore::TextStyle::footnote)); }

}  // namespace Vorna
