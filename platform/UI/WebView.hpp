#pragma once

// A web page by its address, embedded in a view. The page loads once, when the view is made: only
// when the text parses as an absolute URL (default cache policy; a load still running after 60 s
// is stopped), and a text that does not parse leaves the view blank without any request. A later
// change of address does not reload. Where the web engine cannot start (no display, or as root
// without its sandbox switched off) the view stays blank and says why in the log.
// The engine itself starts when the view is first shown.

#include <QPointer>
#include <QString>
#include <QTimer>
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
  // Why the engine cannot run here, or empty when it can.
  static QString unavailableReason();
  // Whether the engine was started (the view was shown and the engine can run).
  bool engineStarted() const { return engine_ != nullptr; }

  // The address text parses as an absolute URL.
  static std::optional<QUrl> parse(const QString& address);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void start();
  std::optional<QUrl> requested_;
  QPointer<QWidget> engine_;  // the engine view
  QTimer timeout_;
  bool tried_ = false;
};

}  // namespace Platform::UI
