#include "twcalendar/gui/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QLocalSocket>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/unique_fd.h"

namespace twcal {
namespace {

constexpr char kActivate[] = "activate\n";
constexpr char kAcknowledge[] = "ok\n";
constexpr std::chrono::milliseconds kLockPoll{20};

// A folder that only the user can reach: a real folder (not a link to one),
// owned by the user, with no access for group or others.
bool private_folder(const std::filesystem::path& dir) {
  struct stat info {};
  return ::lstat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 077) == 0;
}

std::filesystem::path socket_folder(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && private_folder(runtime)) return runtime;
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) return {};
  // Anybody may create names in the temporary folder, so whatever stands at
  // ours is used only when it passes the same check.
  const std::filesystem::path own = temporary / name;
  ::mkdir(own.c_str(), 0700);
  return private_folder(own) ? own : std::filesystem::path();
}

// Whether the other end of a connected local socket runs as `user`.
bool peer_is(const QLocalSocket& socket, uid_t user) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                      &size) == 0 &&
         peer.uid == user;
}

// Serialises the look-and-take of the socket among starts of the same user,
// so that one start never removes the socket another has just created. Taken
// without blocking: a start that holds it for longer than the wait (stopped,
// hung) does not hold up this one for good.
class ClaimLock {
 public:
  ClaimLock(const std::filesystem::path& path, std::chrono::milliseconds wait)
      : file_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600)) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (file_.valid()) {
      if (::flock(file_.get(), LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
        return;
      }
      if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
        return;
      std::this_thread::sleep_for(kLockPoll);
    }
  }
  bool held() const { return held_; }

 private:
  platform::UniqueFd file_;  // closing it releases the lock
  bool held_ = false;
};

}  // namespace

std::filesystem::path instance_socket_path(const QString& title) {
  QString name;
  for (QChar c : title.toLower()) name += c.isLetterOrNumber() ? c : QChar('-');
  name += QStringLiteral("-%1").arg(::getuid());
  const std::filesystem::path folder = socket_folder(name.toStdString());
  return folder.empty() ? folder : folder / name.toStdString();
}

SingleInstance::SingleInstance(std::filesystem::path socket_path, QObject* parent, uid_t user)
    : QObject(parent), path_(std::move(socket_path)), user_(user) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::on_connection);
}

SingleInstance::~SingleInstance() { server_.close(); }

SingleInstance::Claim SingleInstance::claim(int answer_timeout_ms, int lock_wait_ms) {
  if (path_.empty()) return Claim::kFailed;
  const ClaimLock lock(path_.string() + ".lock", std::chrono::milliseconds(lock_wait_ms));
  switch (ask_first(answer_timeout_ms)) {
    case Ask::kAnswered:
      return Claim::kActivated;
    case Ask::kSilent:
      return Claim::kOther;
    case Ask::kStranger:
      return Claim::kFailed;
    case Ask::kNobody:
      break;
  }
  // Without the lock another start may be between its look and its take.
  if (!lock.held()) return Claim::kFailed;
  // Nobody listens: whatever lies at the path is left from a crash.
  QLocalServer::removeServer(QString::fromStdString(path_.string()));
  return listen() ? Claim::kFirst : Claim::kFailed;
}

SingleInstance::Ask SingleInstance::ask_first(int timeout_ms) {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(path_.string()));
  if (!socket.waitForConnected(timeout_ms)) {
    // A socket nobody serves, or something else at the path, is no
    // calendar; only a listener that does not accept in time is one.
    return socket.error() == QLocalSocket::SocketTimeoutError ? Ask::kSilent : Ask::kNobody;
  }
  // Someone else's listener is not ours to obey, nor to remove.
  if (!peer_is(socket, user_)) return Ask::kStranger;
  socket.write(kActivate);
  socket.flush();
  QByteArray answer;
  while (!answer.contains('\n') && socket.waitForReadyRead(timeout_ms)) answer += socket.readAll();
  socket.disconnectFromServer();
  return answer == kAcknowledge ? Ask::kAnswered : Ask::kSilent;
}

bool SingleInstance::listen() { return server_.listen(QString::fromStdString(path_.string())); }

void SingleInstance::on_connection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peer_is(*socket, user_)) {
      socket->disconnectFromServer();
      continue;
    }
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
