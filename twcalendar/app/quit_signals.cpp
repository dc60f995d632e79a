#include "twcalendar/app/quit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>

namespace twcal {
namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
// How often, once told to quit, the program looks for a modal box to end.
constexpr int kModalCheckMs = 20;
// A box that refuses to close is left after this many tries per look.
constexpr int kMaxClosesPerLook = 16;
int g_pipe[2] = {-1, -1};

extern "C" void on_quit_signal(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a pending request; nothing more to say.
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::drain);
  struct sigaction action {};
  action.sa_handler = on_quit_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal_number : kQuitSignals) ::sigaction(signal_number, &action, nullptr);
}

QuitSignals::~QuitSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  for (int signal_number : kQuitSignals) ::sigaction(signal_number, &action, nullptr);
  if (g_pipe[0] >= 0) {
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
  }
}

void QuitSignals::drain() {
  char bytes[16];
  while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
  }
  arrived_ = true;
  // A message box, an event dialog or a pop-up runs a loop of its own, and a
  // due check may go on to its next pop-up once one ends: each is ended
  // unanswered, now and whenever one opens until the program is gone.
  if (!modal_closer_) {
    modal_closer_ = new QTimer(this);
    connect(modal_closer_, &QTimer::timeout, this, &QuitSignals::end_modal_loops);
    modal_closer_->start(kModalCheckMs);
  }
  end_modal_loops();
  emit received();
}

void QuitSignals::end_modal_loops() {
  QWidget* last = nullptr;
  for (int tries = 0; tries < kMaxClosesPerLook; ++tries) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == last) return;
    last = modal;
    // Rejected as Escape would: nothing typed or chosen in it is applied.
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  }
}

}  // namespace twcal
