#include "platform/SingleInstance/SingleInstance.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/Base/URLComponents.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/SingleInstance/LineFraming.hpp"

namespace Platform {
namespace {

const Logger logger("SingleInstance");

constexpr char okAnswer[] = "ok\n";
constexpr char refusedAnswer[] = "refused\n";
constexpr std::chrono::milliseconds retryPause{50};

// A folder only this user can reach: a real folder (no link), owned by the user, mode 0700.
bool isPrivateFolder(const std::filesystem::path& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 07777) == S_IRWXU;
}

// Where the socket lives: the session's runtime folder when it is the user's alone, else a private
// folder inside the data folder. A shared or foreign folder would let another user take the
// socket's name and answer in the running program's place.
std::filesystem::path runtimeFolder(const std::filesystem::path& dataFolder) {
  if (const char* value = std::getenv("XDG_RUNTIME_DIR"); value != nullptr && *value == '/') {
    if (isPrivateFolder(value)) return value;
    logger.notice("The runtime folder {} is not the user's alone; the socket goes into the data folder",
                  priv(std::string(value)));
  }
  std::error_code error;
  auto folder = std::filesystem::absolute(dataFolder, error);
  if (error) folder = std::filesystem::path("/") / dataFolder;  // never a relative path
  folder /= "runtime";
  if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
    logger.error("Cannot create the private folder {}: {}", priv(folder.string()), pub(std::strerror(errno)));
    return folder;
  }
  struct stat info {};
  if (::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
      (info.st_mode & 07777) != S_IRWXU) {
    ::chmod(folder.c_str(), S_IRWXU);
  }
  if (!isPrivateFolder(folder)) {
    logger.error("The folder {} is not the user's alone", priv(folder.string()));
  }
  return folder;
}

// The lock file's descriptor, held for the life of the running program; closing it lets go.
class LockFile {
 public:
  LockFile() = default;
  explicit LockFile(int fd) : fd_(fd) {}
  LockFile(LockFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  LockFile& operator=(LockFile&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  ~LockFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool held() const { return fd_ >= 0; }

  // The lock when nobody else holds it; an empty value otherwise (and when the file cannot be
  // opened, which is logged).
  static LockFile tryTake(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
      logger.error("Cannot open the lock file {}: {}", priv(path.string()), pub(std::strerror(errno)));
      return {};
    }
    LockFile file(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return {};
    return file;
  }

 private:
  int fd_ = -1;
};

bool samePeerUser(const QLocalSocket& socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  const auto fd = static_cast<int>(socket.socketDescriptor());
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == ::getuid();
}

std::chrono::milliseconds remaining(const QDeadlineTimer& deadline) {
  return std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0));
}

// What the running program's answer line says.
SingleInstance::Claim outcomeOf(const LineFraming& framing, bool intent) {
  using Outcome = SingleInstance::Outcome;
  if (const auto* line = std::get_if<LineFraming::Line>(&framing.step())) {
    const auto answer = line->text + '\n';
    if (answer == refusedAnswer) return {Outcome::refused, nullptr, {}};
    if (answer == okAnswer || (intent && (line->text.starts_with("ok ") || line->text.starts_with("error ")))) {
      return {Outcome::handedOver, nullptr, line->text};
    }
  }
  if (std::holds_alternative<LineFraming::Refusal>(framing.step())) {
    logger.notice("The running program's answer to a later start was too long");
  } else {
    logger.notice("The running program did not answer a later start in time");
  }
  return {Outcome::notAnswering, nullptr, {}};
}

// Hands the line over. None when nobody listens at the path.
std::optional<SingleInstance::Claim> handOver(const std::filesystem::path& socketPath, std::string_view line,
                                              const QDeadlineTimer& deadline) {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(socketPath.string()));
  if (!socket.waitForConnected(static_cast<int>(remaining(deadline).count()))) return std::nullopt;
  if (!samePeerUser(socket)) {
    // Not our program: the line (a link, perhaps with a task's id) is not given to it.
    logger.error("The program listening at {} belongs to another user; the line is not handed over",
                 priv(socketPath.string()));
    return SingleInstance::Claim{SingleInstance::Outcome::notAnswering, nullptr, {}};
  }
  QByteArray message(line.data(), static_cast<qsizetype>(line.size()));
  message.append('\n');
  socket.write(message);
  socket.flush();
  LineFraming framing(SingleInstance::maximumAnswerBytes);
  while (!framing.answered()) {
    if (socket.bytesToWrite() > 0) socket.waitForBytesWritten(static_cast<int>(remaining(deadline).count()));
    if (socket.bytesAvailable() == 0 &&
        (deadline.hasExpired() || !socket.waitForReadyRead(static_cast<int>(remaining(deadline).count())))) {
      break;
    }
    const auto bytes = socket.read(static_cast<qint64>(framing.room()));
    framing.take(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  }
  return outcomeOf(framing, SingleInstance::isIntentLine(line));
}

}  // namespace

struct SingleInstance::Private {
  LockFile lock;
  std::unique_ptr<QLocalServer> server;
  std::chrono::milliseconds timeout{};
  std::function<void(const std::string&)> handler;
  std::function<void(const std::string&, Answer)> intentHandler;

  // What one connection has sent so far. The framing holds the longest line of either kind; a
  // link's own limit is checked once the line is in.
  struct Connection {
    LineFraming framing{intentPrefix.size() + maximumIntentBytes};
    bool answered = false;
  };

  void accept();
  void read(QLocalSocket& socket, Connection& connection);
};

void SingleInstance::Private::accept() {
  while (QLocalSocket* socket = server->nextPendingConnection()) {
    // The server owns the connection; it goes once it has closed.
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!samePeerUser(*socket)) {
      logger.error("Refused a connection from another user");
      socket->abort();
      continue;
    }
    auto connection = std::make_shared<Connection>();
    QObject::connect(socket, &QLocalSocket::readyRead, socket,
                     [this, socket, connection] { read(*socket, *connection); });
    QTimer::singleShot(timeout, socket, [socket, connection] {
      if (connection->answered) return;
      connection->answered = true;
      logger.notice("A later start sent no full line in time");
      socket->write(refusedAnswer);
      socket->disconnectFromServer();
    });
    if (socket->bytesAvailable() > 0) read(*socket, *connection);
  }
}

void SingleInstance::Private::read(QLocalSocket& socket, Connection& connection) {
  if (connection.answered) {
    socket.readAll();  // anything after the first line is ignored
    return;
  }
  const auto bytes = socket.read(static_cast<qint64>(connection.framing.room()));
  const auto& step = connection.framing.take(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (!connection.framing.answered()) return;  // more to come

  connection.answered = true;
  socket.readAll();
  const auto* line = std::get_if<LineFraming::Line>(&step);
  const bool accepted = line != nullptr && acceptsLine(line->text) && (!isIntentLine(line->text) || intentHandler);
  if (accepted && isIntentLine(line->text)) {
    // The answer comes when the request has run; the start waits for it on this connection.
    intentHandler(line->text.substr(intentPrefix.size()), [socket = QPointer<QLocalSocket>(&socket)](std::string answer) {
      if (socket.isNull()) return;
      if (answer.size() > maximumAnswerBytes || answer.find('\n') != std::string::npos) {
        logger.error("An intent answer of {} bytes was not one line within the limit", pub(answer.size()));
        answer = refusedAnswer;
        answer.pop_back();
      }
      answer.push_back('\n');
      socket->write(answer.data(), static_cast<qint64>(answer.size()));
      socket->disconnectFromServer();
    });
    return;
  }
  socket.write(accepted ? okAnswer : refusedAnswer);
  socket.disconnectFromServer();
  if (!accepted) {
    logger.notice("Refused a line from a later start: {} bytes, not a link or too long",
                  pub(line != nullptr ? line->text.size() : std::get<LineFraming::Refusal>(step).bytes));
    return;
  }
  if (handler) handler(line->text);
}

SingleInstance::SingleInstance(Passkey, std::unique_ptr<Private> d) : d_(std::move(d)) {}
SingleInstance::~SingleInstance() {
  if (d_->server) d_->server->close();  // removes the socket file before the lock is let go
}

void SingleInstance::onLine(std::function<void(const std::string&)> handler) { d_->handler = std::move(handler); }
void SingleInstance::onIntent(std::function<void(const std::string&, Answer)> handler) {
  d_->intentHandler = std::move(handler);
}

bool SingleInstance::acceptsLine(std::string_view line) {
  if (line.empty()) return true;
  if (isIntentLine(line)) {
    const auto request = line.substr(intentPrefix.size());
    return !request.empty() && request.size() <= maximumIntentBytes &&
           request.find_first_of(std::string_view("\n\r\0", 3)) == std::string_view::npos;
  }
  if (line.size() > maximumLineBytes) return false;
  const auto url = URLComponents::parse(line);  // refuses line breaks and control characters
  return url && url->scheme();
}

std::filesystem::path SingleInstance::socketPath(const std::filesystem::path& dataFolder) {
  std::error_code error;
  auto folder = std::filesystem::weakly_canonical(dataFolder, error);
  if (error) folder = dataFolder.lexically_normal();
  const auto text = QByteArray::fromStdString(folder.string());
  const auto digest = QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(16);
  return runtimeFolder(folder) / ("vorna-" + digest.toStdString() + ".sock");
}

std::filesystem::path SingleInstance::lockPath(const std::filesystem::path& dataFolder) {
  return dataFolder / "instance.lock";
}

SingleInstance::Claim SingleInstance::claim(const std::filesystem::path& dataFolder, std::string_view line,
                                            std::chrono::milliseconds timeout, bool listen) {
  const auto socket = socketPath(dataFolder);
  const QDeadlineTimer deadline(timeout);
  while (true) {
    if (auto handed = handOver(socket, line, deadline)) return std::move(*handed);

    if (auto lock = LockFile::tryTake(lockPath(dataFolder)); lock.held()) {
      auto d = std::make_unique<Private>();
      d->lock = std::move(lock);
      d->timeout = timeout;
      if (!listen) return {Outcome::first, std::make_unique<SingleInstance>(Passkey{}, std::move(d)), {}};
      d->server = std::make_unique<QLocalServer>();
      d->server->setSocketOptions(QLocalServer::UserAccessOption);
      const auto name = QString::fromStdString(socket.string());
      // Nobody answered and we hold the lock: a socket file still there was left by a program
      // that ended without removing it.
      QLocalServer::removeServer(name);
      if (!d->server->listen(name)) {
        // Still the only writer; later starts will report that this one does not answer.
        logger.error("Cannot listen for later starts at {}: {}", priv(socket.string()),
                     pub(d->server->errorString().toStdString()));
      }
      auto* server = d->server.get();
      auto instance = std::make_unique<SingleInstance>(Passkey{}, std::move(d));
      QObject::connect(server, &QLocalServer::newConnection, server,
                       [state = instance->d_.get()] { state->accept(); });
      return {Outcome::first, std::move(instance), {}};
    }

    if (deadline.hasExpired()) return {Outcome::notAnswering, nullptr, {}};
    QThread::msleep(static_cast<unsigned long>(std::min(retryPause, remaining(deadline)).count()));
  }
}

}  // namespace Platform
