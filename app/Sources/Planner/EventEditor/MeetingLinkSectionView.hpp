#pragma once

// The event editor's meeting link: a recognised service's link as a compact row (its icon and
// name, the meeting's identifier or the whole link, Copy, Remove and Join), anything else as a
// one-line link field with Join for a web link. Copy puts the link on the clipboard as plain text;
// Join hands it to the desktop's browser through the openURL dependency. While a Meet conference
// is still to be created the row offers Remove only.

#include <functional>
#include <optional>
#include <string>

#include "app/Sources/Data/Models/FieldType.hpp"
#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "app/Sources/Planner/EventEditor/MeetingLinkDisplayInfo.hpp"
#include "app/Sources/Planner/EventEditor/MeetingLinkSectionContent.hpp"
#include "platform/UI/FocusBinding.hpp"
#include "platform/UI/Slot.hpp"

namespace Vorna {

class MeetingLinkSectionView final : public ControlWidget {
  Q_OBJECT
 public:
  struct Props {
    std::optional<std::string> url;
    std::optional<MeetingLinkDisplayInfo> info;  // MeetingLinkDisplayInfo::make of the url
    bool isMeetLinkPending = false;
    Platform::UI::FocusBinding<FieldType>* focusState = nullptr;  // the form's
    std::function<void()> onRemove;                       // the link goes
    std::function<void(const std::string&)> onSubmit;     // the field's text, as typed
    std::function<void()> onAppear;                       // either form came on screen
  };

  explicit MeetingLinkSectionView(Props props, QWidget* parent = nullptr);
  ~MeetingLinkSectionView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  const MeetingLinkSectionContent& content() const { return content_; }
  // The form's child: the row or the field, by accessible names "Copy", "Remove", "Join", "Link".
  QWidget* current() const { return slot_.currentWidget(); }

  void copyLink() const;
  void openLink() const;
  void removeLink() const;
  void submitLink(const std::string& text) const;

 private:
  void apply(const Platform::UI::Transaction& tx);

  Props props_;
  MeetingLinkSectionContent content_;
  Platform::UI::Slot<std::string> slot_{*this};
};

}  // namespace Vorna
