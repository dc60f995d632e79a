/*
 * Lays out the About dialog at fixed positions given in dialog units. The units are converted to
 * pixels through the font set just before. The dialog shows the program icon, a version label and
 * a default OK button that accepts.
 */
#include "tarntooutlook/gui/about_box.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>

#include "dialogs/widgets/dialog_units.h"
#include "tarntooutlook/gui/program_icon.h"

namespace t2o::gui {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("100"));
  setWindowTitle(QString::fromLatin1(kAboutTitle));
  setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
  // The units are taken after setFont, so every rectangle below scales with that font.
  const dialogs::DialogUnits u(font());

  // An icon control takes the icon's own size, 32 pixels square.
  auto* icon = new QLabel(this);
  icon->setPixmap(program_icon().pixmap(32, 32));
  icon->setGeometry(QRect(QPoint(u.x(11), u.y(17)), QSize(32, 32)));
  auto* text = new QLabel(QString::fromLatin1(kAboutText), this);
  text->setObjectName(QStringLiteral("version"));
  text->setGeometry(u.rect(40, 10, 119, 8));
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setGeometry(u.rect(178, 7, 50, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  setFixedSize(u.size(235, 55));
}

}  // namespace t2o::gui
