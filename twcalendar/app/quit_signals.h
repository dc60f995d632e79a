// SIGTERM, SIGINT and SIGHUP turned into a Qt signal on the event loop. The
// handler only writes a byte to a pipe; everything else runs on the UI thread.
// From the first of them on, every modal box (open then or later) is rejected,
// so that the program ends as on Exit also while one is up.
#pragma once

#include <QObject>

class QSocketNotifier;
class QTimer;

namespace twcal {

class QuitSignals : public QObject {
  Q_OBJECT

 public:
  explicit QuitSignals(QObject* parent = nullptr);
  ~QuitSignals() override;

  // A signal arrived already (for example while a message box of the
  // start-up ran its own event loop, before anyone listened).
  bool arrived() const { return arrived_; }

 signals:
  void received();

 private:
  void drain();
  void end_modal_loops();

  QSocketNotifier* notifier_ = nullptr;
  QTimer* modal_closer_ = nullptr;
  bool arrived_ = false;
};

}  // namespace twcal
