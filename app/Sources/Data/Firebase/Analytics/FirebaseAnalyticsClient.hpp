#pragma once

#include <map>
#include <string>

namespace Vorna {

// The product-analytics client the tracker hands its reports to. Vorna configures no analytics
// service (no address, no key), and a client in that state accepts each report and drops it: it
// keeps nothing and opens no connection. Virtual so that tests can record what reaches it.
class FirebaseAnalyticsClient {
 public:
  using Properties = std::map<std::string, std::string>;

  virtual ~FirebaseAnalyticsClient() = default;
  // A screen view under its title, without properties.
  virtual void reportScreenView(const std::string& title);
  // An event under its name with its properties.
  virtual void captureEvent(const std::string& name, const Properties& properties);
};

}  // namespace Vorna
