#pragma once

// The pre-meeting card's content, 420 by 64 points on the panel's dark card: the meeting's title on
// one line, below it its time range and whether it starts within the minute or has begun, then the
// join and dismiss buttons. A click on the texts taps the meeting (the program comes forward with it
// selected); the card takes no keyboard focus, since the grid reaches the same meeting.
//
//   auto card = std::make_unique<MeetingOverlayNotchView>(MeetingOverlayNotchView::Props{
//       .candidate = meeting, .now = now, .tapAction = ..., .dismissAction = ..., .joinAction = ...});

#include <functional>
#include <optional>
#include <string>

#include <QString>

#include "app/Sources/DesignSystem/ControlWidget.hpp"
#include "core/Sources/Models/Event.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Base/Locale.hpp"
#include "platform/Base/TimeZone.hpp"

namespace Vorna {

class ZelIconButton;

class MeetingOverlayNotchView final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr double width = 420;
  static constexpr double height = 64;

  struct Props {
    std::optional<ZelCore::Event> candidate;
    Platform::Date now;
    Platform::TimeZone timeZone = Platform::TimeZone::current();
    Platform::Locale locale = Platform::Locale::current();
    std::function<void(const std::string&)> tapAction;
    std::function<void()> dismissAction;
    std::function<void(const ZelCore::Event&)> joinAction;
  };

  explicit MeetingOverlayNotchView(Props props, QWidget* parent = nullptr);
  ~MeetingOverlayNotchView() override;

  // "In 1 minute" before the meeting's start, "Now" from it on; empty without a meeting.
  static std::string statusText(const std::optional<ZelCore::Event>& candidate, Platform::Date now);
  // The meeting's start to end in the locale's short times ("9:00 – 9:30 AM").
  static std::string timeRangeText(const ZelCore::Event& event, const Platform::TimeZone& zone,
                                   const Platform::Locale& locale);
  // The card window's title: "Meeting: <title>".
  static QString windowTitle(const ZelCore::Event& event);

  QSize sizeHint() const override;
  QWidget* joinButton() const { return join_; }
  ZelIconButton* dismissButton() const { return dismiss_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Props props_;
  QWidget* join_ = nullptr;
  ZelIconButton* dismiss_ = nullptr;
};

}  // namespace Vorna
