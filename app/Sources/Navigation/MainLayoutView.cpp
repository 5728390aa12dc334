/*
 * Builds the window's layers as one tree and ties the search layer to shared state. The search is
 * not opened or closed by direct calls: a change of showSearchBar reaches the binding made in the
 * constructor, which shows or hides the overlay and mounts or drops the bar in it. closeSearch,
 * which the overlay calls on a click, writes false to that value and leaves the hiding to the same
 * binding.
 */
#include "app/Sources/Navigation/MainLayoutView.hpp"

#include <QPainter>

#include "app/Sources/Navigation/DetailColumn.hpp"
#include "app/Sources/Navigation/MacTray/MacTrayView.hpp"
#include "app/Sources/Navigation/Sidebar/Sidebar.hpp"
#include "app/Sources/Navigation/SearchOverlay.hpp"
#include "app/Sources/Search/SearchBarView.hpp"
#include "core/Sources/DesignSystem/DesignColor.hpp"
#include "platform/Feature/Animation.hpp"
#include "platform/UI/Box.hpp"

namespace Vorna {

namespace DC = ZelCore::DesignColor;
namespace UI = Platform::UI;

namespace {
constexpr auto searchSpring = Platform::Animation::spring(0.5, 1.0, 0);
}  // namespace

MainLayoutView::MainLayoutView(Props props, QWidget* parent) : ControlWidget(parent), props_(std::move(props)) {
  using namespace UI::Build;
  // The store goes in first, because the detail column's factory and the search binding below read
  // from it.
  store_.replace(props_.store, UI::Transaction::none());
  // The row is a fixed strip of 100 plus a column of at least 400 with no spacing, so it needs a
  // width of 500; extra width goes to the column. Later children of the outer stack lie over
  // earlier ones, so their order matters.
  box_ = UI::Box::make(
      this,
      zstack({},
             hstack({.spacing = 0},
                    // A place keeps its size while nothing is mounted in it.
                    zstack({}, shape([](QPainter&, const QRectF&) {}), sidebar_.item().maxSize(UI::infinity, UI::infinity))
                        .frame(sidebarWidth)
                        .maxSize(-1, UI::infinity)
                        .key("sidebar")
                        .background([this](QPainter& p, const QRectF& r) { p.fillRect(r, color(DC::sidebarBackground())); }),
                    zstack({}, shape([](QPainter&, const QRectF&) {}),
                           detailContent_.item().maxSize(UI::infinity, UI::infinity))
                        .minSize(detailColumnMinimumWidth)
                        .maxSize(UI::infinity, UI::infinity)
                        .key("detail")
                        .background([this](QPainter& p, const QRectF& r) { p.fillRect(r, color(DC::background())); }))
                 .maxSize(UI::infinity, UI::infinity),
             // The tray lies over the sidebar and the column; it takes clicks only on its card, and
             // around it while an editor is open.
             control(tray_, MacTrayView::Props{Platform::makeStore<MacTrayFeature>(MacTrayFeature::State{})})
                 .maxSize(UI::infinity, UI::infinity),
             control(search_, SearchOverlay::Props{.onDismiss = [this] { closeSearch(); }})
                 .maxSize(UI::infinity, UI::infinity)
                 .key("search")
                 .hidden()
                 .transition(UI::Transition::opacity())));
  sidebar_.show(
      true,
      [this] {
        // The sidebar's Assistant item opens and closes the chat in the tray.
        return std::make_unique<Sidebar>(Platform::makeStore<SidebarFeature>(SidebarFeature::State{}), nullptr, [this] {
          const auto& trayStore = tray_->store();
          trayStore.send(MacTrayFeature::SetShowAIChat{!trayStore.state().showAIChat});
        });
      },
      UI::Transaction::none());
  // The column shares the root's "selectedPage", so the sidebar's choice reaches its project page.
  detailContent_.show(
      true,
      [this] {
        return std::make_unique<DetailColumn>(
            Platform::makeStore<DetailColumnFeature>(DetailColumnFeature::State(store_.state().selectedPage)));
      },
      UI::Transaction::none());
  host_.bind(store_, [](const AppFeature::State& s) { return s.showSearchBar.value(); },
             [this](bool shown, const UI::Transaction& tx) {
               box_->item("search")->setShown(shown, tx);
               // Each opening makes a new bar, with an empty field and no list.
               search_->bar().show(shown, [] { return std::make_unique<SearchBarView>(); }, tx);
             });
  // Gives the spring to changes made elsewhere, such as the sidebar's Search item, which flips the
  // value with no animation of its own.
  host_.animateChanges(store_, [](const AppFeature::State& s) { return s.showSearchBar.value(); }, searchSpring);
}

// The bindings were made on store_, so replacing the store inside it needs no new ones. The detail
// column is not made anew here: it keeps the selectedPage its factory took.
void MainLayoutView::setProps(Props props, const UI::Transaction& tx) {
  props_ = std::move(props);
  store_.replace(props_.store, tx);
}

// These three readers find their items by the keys given in the constructor, so a key has to
// change in both places.
bool MainLayoutView::isSearchShown() const { return box_->item("search")->shown(); }
QRectF MainLayoutView::sidebarFrame() const { return box_->item("sidebar")->frame(); }
QRectF MainLayoutView::detailColumnFrame() const { return box_->item("detail")->frame(); }

void MainLayoutView::closeSearch() const {
  // Writes false rather than flipping, so a second click while the overlay is still fading out
  // cannot open the search again.
  auto showSearchBar = store_.state().showSearchBar;
  UI::withAnimation(searchSpring, [&] { showSearchBar.withLock([](bool& value) { value = false; }); });
}

}  // namespace Vorna
