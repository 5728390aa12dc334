/*
 * Finds a file's MIME type through Qt's MIME database, behind an interface whose live and test
 * values are the same implementation.
 */
#include "app/Sources/Data/Files/FileTypeClient.hpp"

#include <QMimeDatabase>
#include <QMimeType>
#include <QString>

namespace Vorna {

namespace {

class SharedMimeDatabase final : public FileTypeClient {
 public:
  std::string mimeType(const std::string& path) const override {
    const QMimeDatabase database;
    // MatchDefault weighs the file's name and its content, so the file may be read.
    const QMimeType type = database.mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchDefault);
    // The database's own fallback for unknown content is the default type too.
    if (!type.isValid() || type.isDefault()) return "application/octet-stream";
    return type.name().toStdString();
  }
};

}  // namespace

// Each call makes a new object, which costs little because it holds no state.
std::shared_ptr<const FileTypeClient> FileTypeClient::live() { return std::make_shared<SharedMimeDatabase>(); }

FileTypeClientKey::Value FileTypeClientKey::liveValue() { return FileTypeClient::live(); }
FileTypeClientKey::Value FileTypeClientKey::testValue() { return FileTypeClient::live(); }

}  // namespace Vorna
