/*
 * Builds the address a link's icon is fetched from: checks the link and the service address, then
 * adds size and host to the service's query, giving nothing when a check fails.
 */
#include "app/Sources/TaskEditor/FaviconAddress.hpp"

#include <QUrl>
#include <QUrlQuery>

namespace Vorna {

std::optional<std::string> FaviconAddress::make(std::string_view service, std::string_view link) {
  const QUrl linkURL(QString::fromUtf8(link.data(), static_cast<qsizetype>(link.size())), QUrl::StrictMode);
  if (!linkURL.isValid() || linkURL.host().isEmpty()) return std::nullopt;
  QUrl address(QString::fromUtf8(service.data(), static_cast<qsizetype>(service.size())).trimmed(), QUrl::StrictMode);
  const QString scheme = address.scheme().toLower();
  if (!address.isValid() || address.host().isEmpty() || (scheme != "https" && scheme != "http")) return std::nullopt;
  // Added to whatever the service's own address asks already.
  QUrlQuery query(address);
  query.addQueryItem("sz", QString::number(pixelSize));
  // Only the host leaves, never the link's path or query; the encoded form is plain ASCII.
  query.addQueryItem("domain", linkURL.host(QUrl::FullyEncoded));
  address.setQuery(query);
  return address.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace Vorna
