#pragma once

// The editor's meeting section: for a Google event without a link on a calendar the user may
// write, a button that offers to add a Google Meet conference (after a confirmation; disabled,
// with a spinner, while one is being added, and disabled while saving), followed by the meeting
// link row or field.

#include <functional>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Planner/EventEditor/MeetingLinkSectionView.hpp"
#include "platform/UI/OverlayHost.hpp"

namespace Platform::UI {
class Box;
}

namespace Vorna {

class AlertView;
class LoaderView;
class ZelIconButton;

class GoogleMeetSectionView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    bool canAddGoogleMeet = false;
    bool isSaving = false;
    bool isAddingGoogleMeet = false;
    MeetingLinkSectionView::Props link;
    std::function<void()> onAddGoogleMeetConfirmed;
  };

  explicit GoogleMeetSectionView(Props props, QWidget* parent = nullptr);
  ~GoogleMeetSectionView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  ZelIconButton& addMeetButton() const { return *addMeet_; }
  bool showsAddMeetButton() const;
  bool showsLoader() const;
  MeetingLinkSectionView& link() const { return *link_; }
  // The open confirmation, or null.
  AlertView* confirmation() const;

  void openConfirmation();

 private:
  void apply(const Platform::UI::Transaction& tx);

  Props props_;
  ZelIconButton* addMeet_ = nullptr;
  LoaderView* loader_ = nullptr;
  MeetingLinkSectionView* link_ = nullptr;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::SheetHandle sheet_;
};

}  // namespace Vorna
