#pragma once

#include <QString>
#include <string_view>

#include "app/Sources/DesignSystem/ControlWidget.hpp"

namespace Platform::UI {
class WebView;
}

namespace Vorna {

class ZelIconButton;

// The release notes: the product site's "/whats-new" page under a header whose "xmark" closes
// the window (so do Escape and the frame). With no usable web domain set it stays blank.
class WhatsNewView final : public ControlWidget {
  Q_OBJECT
 public:
  static constexpr int width = 800, height = 600;
  struct Props {
    QString address;  // empty: a blank page
  };
  explicit WhatsNewView(Props props, QWidget* parent = nullptr);
  ~WhatsNewView() override;
  void setProps(Props, const Platform::UI::Transaction& = Platform::UI::Transaction::current()) {}

  // "https://<webDomain>/whats-new", or empty while the domain is no host name.
  static QString address(std::string_view webDomain);
  Platform::UI::WebView* webView() const { return web_; }
  ZelIconButton* closeButton() const { return close_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Platform::UI::WebView* web_ = nullptr;
  ZelIconButton* close_ = nullptr;
};

}  // namespace Vorna
