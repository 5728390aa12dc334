#pragma once

// The tray: laid over the whole working area (sidebar and main column), it shows one card at the
// bottom centre, inside the default padding, whose content follows the selection (see
// MacTrayContent). The card keeps a panel while its case and id stay: the task, project and area
// editors come from MacTrayPanels once per selected id, so an editor's store lives as long as its
// item stays selected. While an editor is open (and no collapsed event bar shows) the area around
// the card takes clicks and closes it; otherwise clicks outside the card reach the sidebar and
// the column behind. The card's shadow is a layer of its own beneath the tray (MacTrayCardShadow).
// The discard alert of the event editor is a sheet of the window.
//
// The main window builds it over its working layout:
//   auto tray = std::make_unique<MacTrayView>(MacTrayView::Props{
//       Platform::makeStore<MacTrayFeature>(MacTrayFeature::State{})});

#include <QPointer>

#include <optional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Intelligence/AIChatFeature.hpp"
#include "app/Sources/Navigation/MacTray/MacTrayContent.hpp"
#include "app/Sources/Navigation/MacTray/MacTrayFeature.hpp"
#include "app/Sources/Navigation/MacTray/MacTrayPanels.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/OverlayHost.hpp"
#include "platform/UI/Slot.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Vorna {

class MacTrayCard;
class MacTrayCardShadow;

class MacTrayView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    Platform::Store<MacTrayFeature> store;
  };
  static constexpr double cardMaxWidth = 480;
  static constexpr double collapsedCardMaxWidth = 420;

  explicit MacTrayView(Props props, QWidget* parent = nullptr);
  ~MacTrayView() override;

  const MacTrayContent& content() const { return content_; }
  QWidget& card() const;
  // The panel the card shows now (null for the assistant and an editor that is not mounted).
  QWidget* panel() const;
  // Panels made so far: a test can check that one stayed.
  int panelsMade() const;
  // Clicks outside the card close what it shows.
  bool takesOutsideClicks() const;
  bool isShowingDiscardAlert() const { return alert_.isOpen(); }
  const Platform::Store<MacTrayFeature>& store() const { return *store_; }
  // The chat's store: made with the tray and kept for its life, so the chat outlives its showings.
  const Platform::Store<AIChatFeature>& aiChatStore() const { return aiChatStore_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeShadow();
  MacTrayContent::Inputs inputs(const MacTrayFeature::State& state) const;
  void show(const MacTrayContent& content, const Platform::UI::Transaction& tx);
  std::unique_ptr<QWidget> makePanel(const MacTrayContent& content);
  void presentAlert(const MacTrayDiscardAlert& alert);
  void updateHitRegion();

  Platform::UI::StoreRef<MacTrayFeature> store_;
  Platform::Shared<Platform::IdentifiedArray<ZelCore::TaskDo>> allTasks_;
  Platform::Shared<Platform::IdentifiedArray<ZelCore::Project>> allProjects_;
  Platform::Shared<Platform::IdentifiedArray<ZelCore::Area>> allAreas_;
  Platform::Shared<Platform::IdentifiedArray<ZelCore::UserCalendar>> allCalendars_;
  Platform::Shared<std::vector<std::string>> highlightedEvents_;
  Platform::Shared<Platform::Date> displayStartDate_;
  Platform::Shared<Platform::Date> displayEndDate_;
  MacTrayPanels panels_;
  Platform::Store<AIChatFeature> aiChatStore_;
  MacTrayContent content_;
  bool dims_ = false;
  bool appeared_ = false;
  MacTrayCard* card_ = nullptr;
  QPointer<MacTrayCardShadow> shadow_;
  Platform::UI::SheetHandle alert_;
  Platform::UI::ViewHost host_{*this};
};

}  // namespace Vorna
