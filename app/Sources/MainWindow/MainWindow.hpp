#pragma once

#include <QMainWindow>

#include <memory>
#include <optional>

#include "app/Sources/Navigation/AppFeature.hpp"
#include "platform/Feature/Store.hpp"
#include "platform/UI/Shortcut.hpp"

namespace Platform {
class UndoManager;
}

namespace Vorna {

class ContentView;

// The program's one window, showing ContentView on the root store. It owns the undo manager of
// the window (Ctrl+Z, Ctrl+Shift+Z), reports its own full-screen changes, its visibility (shown,
// not minimised, exposed; only changes) and the scene phase. Closing it hides it and the program
// keeps running; only the application's quit (Ctrl+Q, the session's end) closes it.
class MainWindow final : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int minimumWidth = 1000;
  static constexpr int minimumHeight = 600;

  explicit MainWindow(Platform::Store<AppFeature> store, QWidget* parent = nullptr);
  ~MainWindow() override;

  ContentView& contentView() const { return *content_; }
  const std::shared_ptr<Platform::UndoManager>& undoManager() const { return undoManager_; }
  // The last visibility reported to the root feature; none before the first report.
  std::optional<bool> reportedVisibility() const { return lastVisibility_; }
  // Re-evaluates the visibility and reports it when it changed.
  void reportVisibility();

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void undo(bool redo);
  // Writes the window's size, place and maximised state for the next start.
  void keepGeometry();
  static bool textFieldHasFocus();

  Platform::Store<AppFeature> store_;
  std::shared_ptr<Platform::UndoManager> undoManager_;
  ContentView* content_ = nullptr;
  std::optional<bool> lastVisibility_;
  bool wasFullScreen_ = false;
  bool quitting_ = false;  // the application's quit has begun: a close closes
  Platform::UI::Shortcut quit_;
  Platform::UI::Shortcut settings_;
  Platform::UI::Shortcut undo_;
  Platform::UI::Shortcut redo_;
};

}  // namespace Vorna
