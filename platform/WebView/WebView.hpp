#pragma once

// A web page by its address, embedded in a view. The page loads once, when the view is first
// shown: only when the text parses as an absolute URL (default cache policy; a load still running
// after 60 s is stopped); a text that does not parse leaves the view blank without any request. A
// later change of address does not reload (there is no setter). The engine comes from the web
// engine plugin, loaded on the first show of a page; where it cannot be loaded or cannot run (no
// display, or as root without its sandbox switched off) the view stays blank and says why in the log.

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace Platform::UI {

class WebView final : public QWidget {
  Q_OBJECT
 public:
  explicit WebView(const QString& address, QWidget* parent = nullptr);
  ~WebView() override;

  // The address asked for, when the text parsed; none for a blank view.
  std::optional<QUrl> requestedUrl() const { return requested_; }
  // The engine's page view was made (the view was shown and the engine runs here).
  bool engineStarted() const { return engine_ != nullptr; }
  // Why the engine was not started on the first show, or empty.
  const QString& blankReason() const { return blankReason_; }

  // The address text parses as an absolute URL (http and https need a host).
  static std::optional<QUrl> parse(const QString& address);
  // Why the engine cannot run in this process, or empty when it can.
  static QString unavailableReason();
  // The plugin file the view would load: $VORNA_WEBENGINE_PLUGIN, else plugins/VornaWebEngine.so
  // next to the program, else the one the build made.
  static QString pluginPath();
  // Whether this process has loaded the web engine plugin.
  static bool engineLoaded();
  // To be called before the QApplication is made in a program that may show web pages: the engine,
  // loaded later, draws through the application's shared OpenGL context, which Qt makes only
  // when asked before the application exists. Loads nothing.
  static void prepareApplication();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void start();
  std::optional<QUrl> requested_;
  QPointer<QWidget> engine_;
  QString blankReason_;
  bool tried_ = false;
};

}  // namespace Platform::UI
