/*
 * Shows the settings window: a sidebar with a button per page and the user's card, a divider, and
 * the selected page in a scroll view. A click on a button, an arrow key in the sidebar and
 * setProps all end in select, which stores the page, renders and then tells onPageChanged. render
 * hands the selection to the buttons and has page_ show what makePage builds. The profile, general
 * and appearance pages run on scopes of the window's store, while the connections page gets a
 * store of its own.
 */
#include "app/Sources/Settings/SettingsView.hpp"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

#include "app/Sources/DesignSystem/ZelScrollBar.hpp"
#include "app/Sources/Settings/AboutPageView.hpp"
#include "app/Sources/Settings/Account/ProfileCardView.hpp"
#include "app/Sources/Settings/Account/ProfileView.hpp"
#include "app/Sources/Settings/AppearanceView.hpp"
#include "app/Sources/Settings/ConnectionsSettings/ConnectionsSettingsView.hpp"
#include "app/Sources/Settings/DataAndSync/DataAndSyncView.hpp"
#include "app/Sources/Settings/GeneralSettings/GeneralSettingsView.hpp"
#include "app/Sources/Settings/NotificationsSettings/MacNotificationsSettingsView.hpp"
#include "app/Sources/Settings/DataAndSync/CloudSyncToggle.hpp"
#include "app/Sources/Settings/ServiceSettings/ServiceSettingsView.hpp"
#include "app/Sources/Settings/SettingsSidebarButton.hpp"
#include "app/Sources/Settings/StatsPageView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "core/Sources/DesignSystem/SpacingManager.hpp"
#include "platform/UI/Box.hpp"
#include "platform/UI/ScrollView.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
// The user's card sits this far from the sidebar's sides and foot.
constexpr double profileCardInset = ZelCore::SpacingManager::defaultSpacing;
constexpr double dividerWidth = 1;

// The dynamic property under which withServiceSettings notes the bare page on its frame, for
// pageWidget to find it again.
constexpr const char* pageProperty = "settingsPage";

// A page with its "Service Settings" cards under it; `onStored` hears of each stored setting.
std::unique_ptr<QWidget> withServiceSettings(std::unique_ptr<QWidget> page, SettingsPage which,
                                             std::function<void(std::string_view)> onStored = {}) {
  using namespace UI::Build;
  auto frame = std::make_unique<QWidget>();
  // page.get() has to be read before the move below, which leaves page empty. The property is a
  // plain pointer that owns nothing, so it is good only while the page lives.
  frame->setProperty(pageProperty, QVariant::fromValue<QObject*>(page.get()));
  UI::Box::make(frame.get(), vstack({.spacing = 0, .alignment = UI::Alignment::fill}, control(std::move(page)),
                                    control(std::make_unique<ServiceSettingsView>(
                                        ServiceSettingsView::Props{.page = which, .onStored = std::move(onStored)}))));
  return frame;
}

// The sidebar column: it paints its own fill and takes the focus for Up and Down.
class SettingsSidebarColumn final : public ControlWidget {
 public:
  using ControlWidget::ControlWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), color(DC::sidebarBackground()));
    if (hasFocus() && keyboardFocus_) {
      painter.setPen(QPen(color(DC::customAccentHalf()), 2));
      // A pen 2 wide reaches 1 to each side of its line, so the inset of 1 keeps the whole stroke
      // inside the column.
      painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
  }
  void focusInEvent(QFocusEvent* event) override {
    // Only a focus reached by the keyboard is shown: a click or the window's opening is not.
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    ControlWidget::focusInEvent(event);
    update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    ControlWidget::focusOutEvent(event);
    // keyboardFocus_ keeps its value here: paintEvent also asks hasFocus, so a repaint is enough
    // to remove the outline.
    update();
  }

 private:
  bool keyboardFocus_ = false;
};
}  // namespace

SettingsView::SettingsView(Props props, QWidget* parent)
    : ControlWidget(parent), props_(std::move(props)), selected_(props_.selectedPage) {
  using namespace UI::Build;
  auto sidebar = std::make_unique<SettingsSidebarColumn>();
  // Kept as a plain pointer because the column itself is moved into the layout further down.
  sidebar_ = sidebar.get();
  sidebar_->setFocusPolicy(Qt::StrongFocus);
  sidebar_->setAccessibleName(QStringLiteral("Settings pages"));
  std::vector<Node> rows;
  for (std::size_t i = 0; i < allSettingsPages.size(); ++i) {
    const SettingsPage page = allSettingsPages[i];
    // The rows start out unselected; the render at the end of the constructor marks the current
    // one. The page is captured by value, since the loop's variable is gone by the time of a
    // click.
    rows.push_back(control(buttons_[i], SettingsSidebarButton::Props{.page = page, .action = [this, page] { select(page); }})
                       .padding(UI::Edges::horizontal, ZelCore::SpacingManager::defaultSpacing)
                       .maxSize(UI::infinity));
  }
  UI::Box::make(sidebar_, vstack({.spacing = 0, .alignment = UI::Alignment::fill},
                                 stack(UI::StackLayout::Kind::vertical, {.spacing = 0, .alignment = UI::Alignment::fill},
                                       std::move(rows))
                                     .padding(UI::Edges::top, ZelCore::SpacingManager::defaultPadding),
                                 spacer(),
                                 control(profileCard_)
                                     .padding(UI::Edges::horizontal, profileCardInset)
                                     .padding(UI::Edges::bottom, profileCardInset)
                                     .maxSize(UI::infinity)));

  UI::Box::make(this, hstack({.spacing = 0, .alignment = UI::Alignment::fill},
                             control(std::unique_ptr<QWidget>(std::move(sidebar))).frame(sidebarWidth).maxSize(sidebarWidth, UI::infinity),
                             shape([this](QPainter& painter, const QRectF& rect) { painter.fillRect(rect, color(DC::border())); })
                                 .frame(dividerWidth)
                                 .maxSize(dividerWidth, UI::infinity),
                             page_.item().maxSize(UI::infinity, UI::infinity)));
  // The first page is rendered directly and not through select, so onPageChanged does not hear of
  // it.
  render(UI::Transaction::none());
  host_.onAppear([this] { props_.store.send(SettingsFeature::Appeared{}); });
}

SettingsView::~SettingsView() = default;

void SettingsView::setProps(Props props, const UI::Transaction& tx) {
  // Copied out first, because props is moved from on the next line. selected_ still holds the old
  // page at this point, which lets select see whether it changed; a change is reported to the
  // onPageChanged of the new props.
  const SettingsPage page = props.selectedPage;
  props_ = std::move(props);
  select(page, tx);
}

void SettingsView::select(SettingsPage page, const UI::Transaction& tx) {
  // Choosing the page already shown does nothing, so its widgets stay and onPageChanged is not
  // called. The second test lets the call through while page_ has no id yet.
  if (page == selected_ && page_.id()) return;
  // Has to be set before render, which reads it for the buttons' state and for the page to build.
  selected_ = page;
  render(tx);
  if (props_.onPageChanged) props_.onPageChanged(page);
}

// Unwraps what is shown: first the scroll view, then its content, then the page noted on the
// frame. A page without service settings has no such property, so the cast gives null and the
// content is itself the page. The result is null when no scroll view is shown or it has no
// content.
QWidget* SettingsView::pageWidget() const {
  auto* scroll = dynamic_cast<UI::ScrollView*>(page_.currentWidget());
  QWidget* content = scroll != nullptr ? scroll->content() : nullptr;
  if (content == nullptr) return nullptr;
  // A page with service settings sits in a frame above them.
  if (auto* page = qobject_cast<QWidget*>(content->property(pageProperty).value<QObject*>())) return page;
  return content;
}

ServiceSettingsView* SettingsView::serviceSettings() const {
  auto* scroll = dynamic_cast<UI::ScrollView*>(page_.currentWidget());
  // The cards sit beside the page in its frame, so the search starts at the scroll view's content
  // and not at pageWidget; it gives null when the page has none.
  return scroll != nullptr && scroll->content() != nullptr ? scroll->content()->findChild<ServiceSettingsView*>() : nullptr;
}

void SettingsView::render(const UI::Transaction& tx) {
  for (std::size_t i = 0; i < allSettingsPages.size(); ++i) {
    const SettingsPage page = allSettingsPages[i];
    // A button's setProps replaces everything it had, so the action is passed again; without it
    // the row would no longer react to a click.
    buttons_[i]->setProps({.page = page, .isSelected = page == selected_, .action = [this, page] { select(page); }}, tx);
  }
  page_.show(selected_, [this] {
    // pageWidget and serviceSettings cast the shown widget to this scroll view, so a page put up
    // without one would not be found by them.
    auto scroll = std::make_unique<UI::ScrollView>(
        UI::ScrollOptions{.axis = UI::Axis::vertical, .showsIndicators = true, .indicator = ZelScrollBar::look()});
    scroll->setContent(makePage(selected_));
    return scroll;
  }, tx);
  // The builder makes new widgets, so the step from the sidebar into the page has to be put in the
  // tab order again after a change.
  QWidget* content = pageWidget();
  if (content != nullptr) setTabOrder(sidebar_, content);
}

std::unique_ptr<QWidget> SettingsView::makePage(SettingsPage page) {
  switch (page) {
    case SettingsPage::profile:
      return std::make_unique<ProfileView>(ProfileView::Props{
          .store = props_.store.scope<&SettingsFeature::State::profileState, &SettingsFeature::ProfileAction::action>(),
          // Closed on the next turn of the loop: closing drops this page, and the button that
          // asked is still handling its click.
          .dismissWindow = [this] {
            // The window is the context of the queued call and is also held by a QPointer, so
            // nothing is closed if it was deleted in the meantime.
            QMetaObject::invokeMethod(window(), [target = QPointer<QWidget>(window())] {
              if (target) target->close();
            }, Qt::QueuedConnection);
          }});
    case SettingsPage::general:
      return withServiceSettings(std::make_unique<GeneralSettingsView>(GeneralSettingsView::Props{props_.store.scope<
                                     &SettingsFeature::State::generalSettingsState, &SettingsFeature::GeneralSettingsAction::action>()}),
                                 page);
    case SettingsPage::notifications:
      return std::make_unique<MacNotificationsSettingsView>(MacNotificationsSettingsView::Props{});
    case SettingsPage::connections:
    {
      // The page's store lives while the page is shown; a stored Google setting is read again.
      auto store = Platform::makeStore<ConnectionsSettingsFeature>(ConnectionsSettingsFeature::State{});
      // The callback captures its own copy of the store, since the local one is gone once makePage
      // returns.
      return withServiceSettings(std::make_unique<ConnectionsSettingsView>(ConnectionsSettingsView::Props{.store = store}), page,
                                 [store](std::string_view name) {
                                   // Tests the prefix of the setting's name: one that starts with
                                   // "cloud." is passed over here, while one that starts with
                                   // "google." has the missing settings worked out again and sent
                                   // to the page.
                                   if (name.starts_with("google.")) {
                                     store.send(ConnectionsSettingsFeature::SettingsRead{
                                         ConnectionsSettingsFeature::currentMissingSettings()});
                                   }
                                 });
    }
    case SettingsPage::appearance:
      return std::make_unique<AppearanceView>(AppearanceView::Props{
          props_.store.scope<&SettingsFeature::State::appearanceState, &SettingsFeature::AppearanceAction::action>()});
    case SettingsPage::dataAndSync:
    {
      auto dataPage = std::make_unique<DataAndSyncView>(DataAndSyncView::Props{});
      // Fetched before dataPage is moved into the frame. The QPointer turns null when the toggle
      // is destroyed, which the callback checks before using it.
      QPointer<CloudSyncToggle> toggle = dataPage->cloudSyncToggle();
      return withServiceSettings(std::move(dataPage), page, [toggle](std::string_view name) {
        if (toggle && name.starts_with("cloud.")) toggle->settingsChanged();
      });
    }
    case SettingsPage::stats:
      return std::make_unique<StatsPageView>(StatsPageView::Props{});
    case SettingsPage::about:
      return withServiceSettings(std::make_unique<AboutPageView>(AboutPageView::Props{}), page);
  }
  // All pages return above, so only a value outside the enum gets here.
  return nullptr;
}

// The arrow keys are handled here and not in the column: Qt passes a key that the focused widget
// ignores on to its parent. With the focus elsewhere they go to the base class.
void SettingsView::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && sidebar_->hasFocus()) {
    const auto at = static_cast<int>(std::find(allSettingsPages.begin(), allSettingsPages.end(), selected_) - allSettingsPages.begin());
    // The clamp stops at both ends instead of wrapping round. Down on notifications goes from 2 to
    // 3, which is connections; Up on profile gives -1, is held at 0, and select then returns
    // without a change.
    const int next = std::clamp(at + (event->key() == Qt::Key_Up ? -1 : 1), 0, static_cast<int>(allSettingsPages.size()) - 1);
    select(allSettingsPages[static_cast<std::size_t>(next)]);
    event->accept();
    return;
  }
  ControlWidget::keyPressEvent(event);
}

// Fills the ground behind the page; the sidebar column paints its own colour over its part.
void SettingsView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(DC::secondaryBackground()));
}

}  // namespace Vorna
