#pragma once

// The Deadlines card at the top of the Today lists: a rounded panel with a faint red border,
// titled "Deadlines" beside a flag, listing its tasks as draggable rows with their project chips.
// When it comes on screen, and whenever the set or order of its tasks changes, a warm glowing
// outline pulses once around it (with reduced motion only a faint, still flash). Between pulses,
// and while the card is hidden, the outline is hidden too, so nothing animates that cannot be seen.

#include <string>

#include "app/Sources/DayTasks/ListedTasks.hpp"
#include "app/Sources/Today/TodayListWidget.hpp"
#include "app/Sources/Today/TodayTaskRows.hpp"
#include "core/Sources/DesignSystem/Radius.hpp"

class QGraphicsOpacityEffect;
class QTimer;
class QVariantAnimation;

namespace Platform::UI {
class Box;
class TextLeaf;
}  // namespace Platform::UI

namespace Vorna {

class GradientGlowStrokeView;

class DeadlineTasksSectionView final : public TodayListWidget {
  Q_OBJECT
 public:
  struct Props {
    ListedTasks tasks;
    double cornerRadius = ZelCore::Radius::card;
  };
  // The pulse: up to `glowPeak` in 0.3 s, held until 0.75 s, down in 0.75 s.
  static constexpr double glowPeak = 0.15;
  static constexpr double reducedGlow = 0.04;

  explicit DeadlineTasksSectionView(Props props, QWidget* parent = nullptr);
  ~DeadlineTasksSectionView() override;
  void setProps(Props props, const Platform::UI::Transaction& tx = Platform::UI::Transaction::current());

  // The ids joined by "|": a change of it starts a pulse.
  static std::string deadlineIDsKey(const ListedTasks& tasks);
  double glowOpacity() const { return glowOpacity_; }
  // From the start of a pulse until its fade has ended (the pulse runs on the wall clock).
  bool isPulsing() const;
  TodayTaskRows::List& rows() const { return *rows_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void textScaleChanged() override;

 private:
  void pulseGlow();
  void fadeOut(bool reduced);
  void setGlowOpacity(double opacity);

  Props props_;
  std::string key_;
  double glowOpacity_ = 0;
  bool pulseReduced_ = false;
  Platform::UI::Box* box_ = nullptr;
  Platform::UI::TextLeaf* title_ = nullptr;
  TodayTaskRows::List* rows_ = nullptr;
  GradientGlowStrokeView* glow_ = nullptr;
  QGraphicsOpacityEffect* glowEffect_ = nullptr;
  QVariantAnimation* glowAnimation_ = nullptr;
  QTimer* hold_ = nullptr;
};

}  // namespace Vorna
