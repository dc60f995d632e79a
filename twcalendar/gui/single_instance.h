// One calendar per user. The first start listens on a local socket named
// after the window title and the user id; a later start connects, asks the
// first to come to the front and ends without touching the year files.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <filesystem>

namespace twcal {

// The socket path for `title` and the current user: in $XDG_RUNTIME_DIR,
// else in the temporary directory.
std::filesystem::path instance_socket_path(const QString& title);

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Claim {
    first,      // this process listens; activation requests arrive as signals
    activated,  // another instance answered and was asked to come forward
    other,      // another instance holds the socket but did not answer in time
    failed,     // no socket could be set up; run anyway
  };

  explicit SingleInstance(std::filesystem::path socket_path, QObject* parent = nullptr);
  ~SingleInstance() override;

  Claim claim(int answer_timeout_ms = 2000);
  const std::filesystem::path& socket_path() const { return path_; }

 signals:
  void activation_requested();

 private:
  enum class Ask { answered, silent, nobody };
  Ask ask_first(int timeout_ms);
  bool listen();
  void on_connection();

  std::filesystem::path path_;
  QLocalServer server_;
};

}  // namespace twcal
