/*
 * Builds the modal About box: the program icon drawn at 32 by 32 pixels beside the title text,
 * above a single OK button that accepts the dialog. show_about runs it with exec() and ignores the
 * result.
 */
#include "twcalendar/gui/about_box.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "twcalendar/gui/program_icon.h"

namespace twcal {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("100"));
  setWindowTitle(QString::fromLatin1(kAboutTitle));
  setWindowIcon(program_icon());
  auto* icon = new QLabel;
  icon->setPixmap(program_icon().pixmap(32, 32));
  auto* text = new QLabel(QString::fromLatin1(kAboutText));
  text->setObjectName(QStringLiteral("version"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* row = new QHBoxLayout;
  row->addWidget(icon);
  // Stretch factor 1 gives any extra width to the text, so the icon keeps its size.
  row->addWidget(text, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
}

}  // namespace twcal
