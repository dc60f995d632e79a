/*
 * Makes the QApplication that CTarnToOutlookApp::run needs, and returns its status.
 */
#include <QApplication>

#include "tarntooutlook/app/reminder_app.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return t2o::CTarnToOutlookApp().run();
}
