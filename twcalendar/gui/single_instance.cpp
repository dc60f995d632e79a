#include "twcalendar/gui/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QByteArray>
#include <QLocalSocket>
#include <cstdlib>

namespace twcal {
namespace {

constexpr char kActivate[] = "activate\n";
constexpr char kAcknowledge[] = "ok\n";

// Serialises the look-and-take of the socket among starts of the same user,
// so that one start never removes the socket another has just created.
class ClaimLock {
 public:
  explicit ClaimLock(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~ClaimLock() {
    if (fd_ >= 0) ::close(fd_);  // also releases the lock
  }
  ClaimLock(const ClaimLock&) = delete;
  ClaimLock& operator=(const ClaimLock&) = delete;

 private:
  int fd_;
};

}  // namespace

std::filesystem::path instance_socket_path(const QString& title) {
  QString name;
  for (QChar c : title.toLower()) name += c.isLetterOrNumber() ? c : QChar('-');
  name += QStringLiteral("-%1").arg(::getuid());
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::filesystem::path dir =
      runtime && *runtime ? std::filesystem::path(runtime) : std::filesystem::temp_directory_path();
  return dir / name.toStdString();
}

SingleInstance::SingleInstance(std::filesystem::path socket_path, QObject* parent)
    : QObject(parent), path_(std::move(socket_path)) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::on_connection);
}

SingleInstance::~SingleInstance() { server_.close(); }

SingleInstance::Claim SingleInstance::claim(int answer_timeout_ms) {
  ClaimLock lock(path_.string() + ".lock");
  switch (ask_first(answer_timeout_ms)) {
    case Ask::answered:
      return Claim::activated;
    case Ask::silent:
      return Claim::other;
    case Ask::nobody:
      break;
  }
  // Nobody listens: whatever lies at the path is left from a crash.
  QLocalServer::removeServer(QString::fromStdString(path_.string()));
  if (listen()) return Claim::first;
  // Without the lock (it could not be opened) another start may have won.
  if (server_.serverError() == QAbstractSocket::AddressInUseError &&
      ask_first(answer_timeout_ms) == Ask::answered)
    return Claim::activated;
  return Claim::failed;
}

SingleInstance::Ask SingleInstance::ask_first(int timeout_ms) {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(path_.string()));
  if (!socket.waitForConnected(timeout_ms)) {
    // A socket nobody serves, or something else at the path, is no
    // calendar; only a listener that does not accept in time is one.
    return socket.error() == QLocalSocket::SocketTimeoutError ? Ask::silent : Ask::nobody;
  }
  socket.write(kActivate);
  socket.flush();
  QByteArray answer;
  while (!answer.contains('\n') && socket.waitForReadyRead(timeout_ms)) answer += socket.readAll();
  socket.disconnectFromServer();
  return answer == kAcknowledge ? Ask::answered : Ask::silent;
}

bool SingleInstance::listen() { return server_.listen(QString::fromStdString(path_.string())); }

void SingleInstance::on_connection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) return;
      if (socket->readLine() == kActivate) {
        socket->write(kAcknowledge);
        socket->flush();
        emit activation_requested();
      }
      socket->disconnectFromServer();
    });
  }
}

}  // namespace twcal
