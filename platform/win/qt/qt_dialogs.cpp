// The window layer's dialogs on Qt widgets, loaded by the layer with dlopen
// when a display exists. Only the C table of qt_plugin_api.h is exported.
#include <xcb/xcb.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/win/dialogs/qt_plugin_api.h"

namespace {

// Bits of request->flags that file_dialog tests; any other bits in flags are ignored.
constexpr unsigned kOverwritePrompt = 0x2;
constexpr unsigned kAllowMultiSelect = 0x200;
constexpr unsigned kFileMustExist = 0x1000;

// A host without a Qt application gets one, kept for the process.
bool ensure_application() {
  // An existing application is reused only if it is a QApplication. A bare QCoreApplication cannot
  // host widgets, so false is returned and each dialog entry point answers 0.
  if (QCoreApplication::instance() != nullptr) {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  }
  // argc and argv are static because QApplication keeps referring to them for its whole life; the
  // application made here is never deleted.
  static int argc = 1;
  static char name[] = "twwin";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  return true;
}

// Qt ends the process when its platform cannot start, so an X display is
// tried first. A platform chosen by QT_QPA_PLATFORM (offscreen in the tests)
// or a Wayland display is left to Qt.
int available() {
  // Once any application exists, the answer follows the same test as ensure_application, without
  // touching the display.
  if (QCoreApplication::instance() != nullptr) {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr ? 1 : 0;
  }
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
      !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    return 1;
  }
  // xcb_connect with a null name uses DISPLAY. It returns a connection object even on failure, so
  // the error is read from that object and it is disconnected either way.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool ok = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return ok ? 1 : 0;
}

// Null strings from the C caller become empty QStrings instead of reaching fromUtf8.
QString text(const char* s) { return QString::fromUtf8(s != nullptr ? s : ""); }

// The caller's colour word keeps red in the low byte, then green, then blue: 0x0000FF becomes
// QColor(255, 0, 0).
QColor to_qcolor(unsigned rgb) { return QColor(rgb & 0xFF, rgb >> 8 & 0xFF, rgb >> 16 & 0xFF); }

// Inverse of to_qcolor: QColor(255, 128, 0) gives 0x0080FF.
unsigned from_qcolor(const QColor& c) {
  return static_cast<unsigned>(c.red()) | static_cast<unsigned>(c.green()) << 8 |
         static_cast<unsigned>(c.blue()) << 16;
}

// The print dialog: the printers with their state, and the orientation.
int print_dialog(twwin_qt_print* request) {
  // An empty printer list returns 0 without showing anything.
  if (!ensure_application() || request->count <= 0) return 0;
  // Every widget below is parented to this stack dialog, so all of them are freed when it goes out
  // of scope.
  QDialog dialog;
  dialog.setWindowTitle(text(request->title));
  auto* layout = new QVBoxLayout(&dialog);

  auto* printers = new QTreeWidget(&dialog);
  // The object names let the tests find these widgets while exec runs.
  printers->setObjectName("printers");
  printers->setRootIsDecorated(false);
  printers->setHeaderLabels({"Name", "Status", "Comment", "Location"});
  for (int i = 0; i < request->count; ++i) {
    const twwin_qt_printer& p = request->printers[i];
    auto* item = new QTreeWidgetItem(
        printers, {text(p.name), text(p.status), text(p.comment), text(p.location)});
    if (p.is_default != 0) {
      QFont bold = item->font(0);
      bold.setBold(true);
      item->setFont(0, bold);
      item->setToolTip(0, "Default printer");
    }
  }
  // An out-of-range selection falls back to the first printer.
  const int selected =
      request->selected >= 0 && request->selected < request->count ? request->selected : 0;
  printers->setCurrentItem(printers->topLevelItem(selected));
  printers->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(new QLabel("Printer:", &dialog));
  layout->addWidget(printers);

  auto* orientation = new QGroupBox("Orientation", &dialog);
  auto* row = new QHBoxLayout(orientation);
  auto* portrait = new QRadioButton("Portrait", orientation);
  portrait->setObjectName("portrait");
  auto* landscape = new QRadioButton("Landscape", orientation);
  landscape->setObjectName("landscape");
  row->addWidget(portrait);
  row->addWidget(landscape);
  (request->landscape != 0 ? landscape : portrait)->setChecked(true);
  layout->addWidget(orientation);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->setObjectName("buttons");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // A double-click accepts with the clicked printer already current.
  QObject::connect(printers, &QTreeWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  // Ok is disabled while no printer is current.
  QObject::connect(printers, &QTreeWidget::currentItemChanged, buttons,
                   [buttons](QTreeWidgetItem* current) {
                     buttons->button(QDialogButtonBox::Ok)->setEnabled(current != nullptr);
                   });
  layout->addWidget(buttons);

  if (dialog.exec() != QDialog::Accepted || printers->currentItem() == nullptr) return 0;
  // The chosen index and orientation are written back into request only on acceptance; a cancel
  // leaves request as it was.
  request->selected = printers->indexOfTopLevelItem(printers->currentItem());
  request->landscape = landscape->isChecked() ? 1 : 0;
  return 1;
}

// Qt's own file dialog (not the desktop's), with the caller's flags mapped.
int file_dialog(const twwin_qt_file* request) {
  if (!ensure_application()) return 0;
  QFileDialog dialog(nullptr, text(request->title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (request->save != 0) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The overwrite confirmation is kept only when kOverwritePrompt is set.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, (request->flags & kOverwritePrompt) == 0);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // kAllowMultiSelect wins over kFileMustExist. With neither flag, any name may be typed even
    // when opening.
    if ((request->flags & kAllowMultiSelect) != 0) {
      dialog.setFileMode(QFileDialog::ExistingFiles);
    } else if ((request->flags & kFileMustExist) != 0) {
      dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
      dialog.setFileMode(QFileDialog::AnyFile);
    }
  }
  QStringList filters;
  // filters holds name/pattern pairs, and a trailing unpaired entry is dropped. {"Text",
  // "*.txt;*.asc"} becomes "Text (*.txt *.asc)", and the empty parts from ";;" are skipped.
  for (int i = 0; i + 1 < request->filter_count; i += 2) {
    const QStringList patterns = text(request->filters[i + 1]).split(';', Qt::SkipEmptyParts);
    filters << text(request->filters[i]) + " (" + patterns.join(' ') + ")";
  }
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // filter_index is zero-based. An index outside the list keeps Qt's default, which is the first
    // filter.
    if (request->filter_index >= 0 && request->filter_index < filters.size()) {
      dialog.selectNameFilter(filters[request->filter_index]);
    }
  }
  // Qt appends this to names typed without a suffix: "out" with "txt" gives out.txt.
  dialog.setDefaultSuffix(text(request->default_ext));
  const QString initial = text(request->initial_file);
  const QString folder = text(request->initial_dir);
  // Without initial_dir, the process's working directory is shown.
  dialog.setDirectory(folder.isEmpty() ? QDir::currentPath() : folder);
  if (!initial.isEmpty()) {
    // A directory part in initial_file overrides initial_dir. "/tmp/a.txt" opens /tmp with a.txt
    // selected, "/a.txt" opens the root, and a bare "a.txt" (slash -1) keeps the folder and
    // selects the whole name.
    const int slash = initial.lastIndexOf('/');
    if (slash >= 0) dialog.setDirectory(slash == 0 ? "/" : initial.left(slash));
    dialog.selectFile(initial.mid(slash + 1));
  }
  if (dialog.exec() != QDialog::Accepted) return 0;
  const QStringList files = dialog.selectedFiles();
  // Each path is cleaned and passed as UTF-8 with the caller's context. The pointer lives only
  // until the call returns, so a callback that keeps it must copy it.
  for (const QString& file : files) {
    request->add_path(request->context, QDir::cleanPath(file).toUtf8().constData());
  }
  // An acceptance that yields no file counts as a cancel.
  return files.isEmpty() ? 0 : 1;
}

// Qt's colour dialog; its custom colours are the caller's 16, in and out.
int color_dialog(twwin_qt_color* request) {
  if (!ensure_application()) return 0;
  // Qt's custom colours are process-wide, so they are loaded before the dialog is built and read
  // back after it closes. At most 16 cells are used, matching the caller's array.
  const int cells = std::min(QColorDialog::customCount(), 16);
  for (int i = 0; i < cells; ++i) QColorDialog::setCustomColor(i, to_qcolor(request->custom[i]));
  QColorDialog dialog(to_qcolor(request->rgb));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return 0;
  request->rgb = from_qcolor(dialog.selectedColor());
  // Custom colours go back only on acceptance. After a cancel, request->custom is unchanged,
  // though Qt keeps the colours loaded above.
  for (int i = 0; i < cells; ++i) request->custom[i] = from_qcolor(QColorDialog::customColor(i));
  return 1;
}

// The version comes first, then the probe and the three dialog entry points.
const twwin_qt_dialogs_table kTable = {TWWIN_QT_DIALOGS_VERSION, available, print_dialog,
                                       file_dialog, color_dialog};

}  // namespace

// This is the one symbol the layer finds with dlsym. The table is static, so the pointer stays
// valid while the library stays loaded.
extern "C" __attribute__((visibility("default"))) const twwin_qt_dialogs_table* twwin_qt_dialogs() {
  return &kTable;
}
