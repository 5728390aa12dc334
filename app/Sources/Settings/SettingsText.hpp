#pragma once

#include <QString>
#include <memory>
#include <string>

class QLabel;

namespace Vorna {

// The catalogue's text for a key of the settings pages (the key itself when it has none).
QString settingsText(const std::string& key);
// A label of the settings pages, named by its text for assistive technology.
std::unique_ptr<QLabel> settingsLabel(const QString& text, bool wraps = false);

}  // namespace Vorna
