#pragma once

// A sheet shown while a projection of a source is true: the `sheet(isPresented:)` of a
// declarative body. When the value turns true the sheet is made and presented over the view's
// window; when it turns false the sheet is dismissed. A dismissal by the user (Escape, or the
// sheet's content through its handle) calls `userDismissed`, which sends the flag back, so the
// source and the screen agree. A sheet wanted before the view is in a shown window comes up when
// the view appears; the view's teardown ends its sheet.
//
//   UI::presentSheet(host_, store_, [](const State& s) { return s.isShowingCustomRecurrenceSheet;
//   },
//                    [this] { return std::make_unique<CustomRecurrenceSheet>(store_); },
//                    {.minimumSize = {360, 240}},
//                    [this] { store_->send(Action::customRecurrenceSheetDismissed); });

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/UI/OverlayHost.hpp"
#include "platform/UI/ViewHost.hpp"

namespace Platform::UI {

class SheetPresentation final : public QObject {
  Q_OBJECT
 public:
  // A child of `view`.
  SheetPresentation(QWidget& view, std::function<std::unique_ptr<QWidget>()> make,
                    SheetOptions options, std::function<void()> userDismissed);
  ~SheetPresentation() override;

  void setPresented(bool on);
  bool isOpen() const { return handle_.isOpen(); }
  const SheetHandle& handle() const { return handle_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void apply();

  QPointer<QWidget> view_;
  std::function<std::unique_ptr<QWidget>()> make_;
  SheetOptions options_;
  std::function<void()> userDismissed_;
  SheetHandle handle_;
  bool wanted_ = false;
};

template <class Src, class Proj, class Make>
SheetPresentation& presentSheet(ViewHost& host, Src& src, Proj isPresented, Make make,
                                SheetOptions options = {},
                                std::function<void()> userDismissed = {}) {
  auto* sheet = new SheetPresentation(  // owned by the view
      host.view(),
      [make = std::move(make)]() -> std::unique_ptr<QWidget> {
        return std::unique_ptr<QWidget>(make());
      },
      std::move(options), std::move(userDismissed));
  QPointer<SheetPresentation> guard(sheet);
  host.bind(
      src,
      [isPresented = std::move(isPresented)](const auto& state) {
        return static_cast<bool>(isPresented(state));
      },
      [guard](bool on, const Transaction&) {
        if (guard)
          guard->setPresented(on);
      });
  return *sheet;
}

}  // namespace Platform::UI
