// One calendar per user. The first start listens on a local socket named
// after the window title and the user id; a later start connects, asks the
// first to come to the front and ends without touching the year files.
//
// The socket and its lock live in a folder only the user can reach, and both
// sides check that the other end belongs to the same user: nobody else can
// keep the calendar from starting, make it hang or raise its window. A start
// that cannot set up its socket still runs; the product folder's own lock
// keeps two calendars off the same files.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <filesystem>

namespace twcal {

// The socket path for `title` and the current user: in $XDG_RUNTIME_DIR when
// that is a folder of the user's own, else in a folder of the user's own
// under the temporary directory, made when missing. Empty when there is no
// such folder (something else, or another user's, stands in its place).
std::filesystem::path instance_socket_path(const QString& title);

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Claim {
    kFirst,      // this process listens; activation requests arrive as signals
    kActivated,  // another instance answered and was asked to come forward
    kOther,      // another instance holds the socket but did not answer in time
    kFailed,     // no socket could be set up; run anyway
  };

  // `user` is whom the other end must belong to (tests pretend another).
  explicit SingleInstance(std::filesystem::path socket_path, QObject* parent = nullptr,
                          uid_t user = ::geteuid());
  ~SingleInstance() override;

  // Waits at most `lock_wait_ms` for another start that is setting up at the
  // same moment, and at most `answer_timeout_ms` for a first instance to answer.
  Claim claim(int answer_timeout_ms = 2000, int lock_wait_ms = 3000);
  const std::filesystem::path& socket_path() const { return path_; }

 signals:
  void activation_requested();

 private:
  enum class Ask { kAnswered, kSilent, kNobody, kStranger };
  Ask ask_first(int timeout_ms);
  bool listen();
  void on_connection();

  std::filesystem::path path_;
  uid_t user_;
  QLocalServer server_;
};

}  // namespace twcal
