/*
 * Lays out the column of items and connects them to shared values, dependencies and the feature's
 * store. Search flips the shared showSearchBar value, and the settings items look up the
 * openSettings action at the tap. Two slots come and go with state: New Features follows the
 * feature's decision for the running version, and the cloud item follows a summary text that is
 * worked out again when one of five shared values changes. Background clicks, appearing and the
 * use of New Features go to the store as actions.
 */
#include "app/Sources/Navigation/Sidebar/Sidebar.hpp"

#include <QMouseEvent>

#include "app/Sources/Data/GoogleAccountManager/OpenURLKey.hpp"
#include "app/Sources/Data/Firebase/CloudSyncStatus.hpp"
#include "app/Sources/Data/Firebase/CloudSyncStatusKeys.hpp"
#include "app/Sources/Data/Firebase/UnsentCloudChangesKey.hpp"
#include "app/Sources/Data/Models/AccountKeys.hpp"
#include "app/Sources/Data/Models/SelectionKeys.hpp"
#include "app/Sources/Navigation/OpenSettingsKey.hpp"
#include "app/Sources/Navigation/Sidebar/SidebarButton.hpp"
#include "app/Sources/Navigation/Sidebar/SyncIndicatorPlace.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/Utils/Color.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
constexpr auto backgroundSpring = Platform::Animation::spring(0.15, 0.85, 0.25);
constexpr auto newFeaturesSpring = Platform::Animation::spring(0.5, 1.0, 0);
constexpr double dividerThickness = 1;
}  // namespace

// The version is read once, here, so the New Features decision and the page's address use the same
// text for the view's lifetime.
Sidebar::Sidebar(Store store, QWidget* parent, std::function<void()> onAssistant)
    : ControlWidget(parent),
      appVersion_(Platform::Dependency<AppVersionKey>{}()),
      authState_(SharedKeys::authState),
      cloudSync_(SharedKeys::cloudSync),
      cloudOffline_(SharedKeys::cloudOffline),
      unsentChanges_(SharedKeys::unsentCloudChanges),
      signInLost_(SharedKeys::signInLost) {
  store_.keepFirst([&] { return std::move(store); });
  setAccessibleName(QStringLiteral("Sidebar"));
  using namespace UI::Build;
  // Stores the button it makes in the member passed as out. The accessors, such as planner(),
  // dereference these members without a check, so the four buttons must be made in this tree.
  const auto item = [](SidebarButton*& out, SidebarButton::Props props) {
    return control(out, std::move(props)).maxSize(UI::infinity);
  };
  UI::Box::make(
      this,
      vstack({.spacing = itemSpacing, .alignment = UI::Alignment::center},
             item(planner_, {.icon = "planner", .title = "Planner", .isSelected = true}),
             shape([this](QPainter& p, const QRectF& r) { p.fillRect(r, color(DC::border())); })
                 .frame(std::nullopt, dividerThickness)
                 .maxSize(UI::infinity, dividerThickness),
             item(search_, {.icon = "magnifyingglass",
                            .title = "Search",
                            .onTap =
                                [] {
                                  // The value is read and flipped under one lock, so no other
                                  // change can fall between the two.
                                  Platform::Shared(SharedKeys::showSearchBar).withLock([](bool& shown) { shown = !shown; });
                                }}),
             item(assistant_, {.icon = "bubble.left.and.bubble.right.fill",
                               .title = "Assistant",
                               .onTap = [onAssistant = std::move(onAssistant)] {
                                 // The default onAssistant is an empty function, and calling one
                                 // throws std::bad_function_call.
                                 if (onAssistant) onAssistant();
                               }}),
             spacer(),
             newFeatures_.item().maxSize(UI::infinity),
             cloudStatus_.item().maxSize(UI::infinity),
             syncIndicator_.item(),
             item(settings_, {.icon = "gearshape.fill",
                              .title = "App Settings",
                              .onTap = [] { Platform::Dependency<OpenSettingsKey>{}()(); }}))
          .padding(edgePadding)
          .padding(UI::Edges::top, extraTopPadding)
          .maxSize(UI::infinity, UI::infinity));
  syncIndicator_.show(true, [] { return SyncIndicatorPlace::make(); }, UI::Transaction::none());
  host_.bind(store_, [this](const SidebarFeature::State& s) { return s.shouldShowNewFeatures(appVersion_); },
             [this](bool shown, const UI::Transaction& tx) {
               newFeatures_.show(
                   shown,
                   [this] {
                     return std::make_unique<SidebarButton>(SidebarButton::Props{
                         .icon = "sparkles",
                         .title = "New Features",
                         .hoverColors = std::vector{ZelCore::ThemedColor::same(ZelCore::Color::fromHex("66E1FD")),
                                                    ZelCore::ThemedColor::same(ZelCore::Color::fromHex("146F8E"))},
                         .onTap = [this] { openNewFeaturesPage(); }});
                   },
                   tx);
             });
  // Each of the keys the cloud sync's state is made of shows it anew.
  const auto summary = [](const auto&) { return CloudSyncStatus::current().summary(); };
  // The five values differ in type, which summary accepts through const auto&. It ignores the
  // value it is given and asks CloudSyncStatus for the state as a whole.
  const auto show = [this](const std::string& text, const UI::Transaction& tx) { showCloudStatus(text, tx); };
  host_.bind(authState_, summary, show);
  host_.bind(cloudSync_, summary, show);
  host_.bind(cloudOffline_, summary, show);
  host_.bind(unsentChanges_, summary, show);
  host_.bind(signInLost_, summary, show);
}

Sidebar::~Sidebar() = default;

SidebarButton* Sidebar::cloudStatus() const { return cloudStatus_.current<SidebarButton>(); }

void Sidebar::showCloudStatus(const std::string& summary, const UI::Transaction& tx) {
  SidebarButton::Props props{.icon = "cloud.slash.fill",
                             .title = summary,
                             .onTap = [] { Platform::Dependency<OpenSettingsKey>{}()(); }};
  // A button already in place gets the new text here; the factory below serves the case where none
  // is mounted. An empty summary skips this step, so a button on its way out is not blanked first.
  if (auto* shown = cloudStatus(); shown && !summary.empty()) shown->setProps(props, tx);
  cloudStatus_.show(!summary.empty(), [props] { return std::make_unique<SidebarButton>(props); }, tx);
}

SidebarButton* Sidebar::newFeatures() const { return newFeatures_.current<SidebarButton>(); }

// Asks for the strip's fixed width whatever the items want; the height still comes from the base
// class.
QSize Sidebar::sizeHint() const { return {static_cast<int>(width), ControlWidget::sizeHint().height()}; }

void Sidebar::openNewFeaturesPage() {
  if (const auto address = SidebarFeature::whatsNewAddress(appVersion_, store_.state().webDomain.value())) {
    // A refused address opens nothing; the version is remembered all the same.
    static_cast<void>(Platform::Dependency<OpenURLKey>{}()(*address));
  }
  // Sent whether or not a page was opened. The new state can make the binding in the constructor
  // drop the very button whose tap is still running.
  store_->send(SidebarFeature::NewFeaturesCloseButtonTapped{}, newFeaturesSpring);
}

// Accepting the press makes Qt deliver the matching release to this widget, which
// mouseReleaseEvent depends on.
void Sidebar::mousePressEvent(QMouseEvent* event) { event->accept(); }

void Sidebar::mouseReleaseEvent(QMouseEvent* event) {
  ControlWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) store_->send(SidebarFeature::BackgroundTapped{}, backgroundSpring);
}

void Sidebar::showEvent(QShowEvent* event) {
  ControlWidget::showEvent(event);
  // Qt sends a show event at each showing, also after the widget was hidden, so this action can be
  // sent more than once.
  store_->send(SidebarFeature::OnAppear{});
}

}  // namespace Vorna
